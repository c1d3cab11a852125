#pragma once
// The base of every renderer of the display list. It carries the state a renderer draws under (world
// transform, alpha and colour transform, blend mode, pixel ratio, smoothing, pixel rounding, its stage
// and kind), declares the ten operations each concrete renderer implements (empty here), and does the
// work all renderers share: alpha and colour composition, an object's custom render event, whether a
// cache is drawn in hardware, and the upkeep of an object's cached bitmap (`updateCacheBitmap_`).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kite/display/BlendMode.h"
#include "kite/events/EventDispatcher.h"
#include "kite/geom/ColorTransform.h"
#include "kite/geom/Matrix.h"

namespace kite::geom {
class Rectangle;
}

namespace kite::display {

class BitmapData;
class CairoRenderer;
class DisplayObject;
class HardwareRenderer;
class IBitmapDrawable;
class Stage;

class DisplayObjectRenderer : public events::EventDispatcher {
public:
    // Drawable-type codes: which draw path an object takes (an object's drawableType_).
    enum DrawableType : int32_t {
        BITMAP_DATA = 0,
        DISPLAY_OBJECT = 1,
        BITMAP = 2,
        SHAPE = 3,
        SPRITE = 4,
        STAGE = 5,
        SIMPLE_BUTTON = 6,
        TEXT_FIELD = 7,
        VIDEO = 8,
        TILEMAP = 9,
    };

    DisplayObjectRenderer();
    ~DisplayObjectRenderer() override;

    bool allowSmoothing_ = true;
    std::optional<BlendMode> blendMode_;  // the mode last applied to the target
    bool cleared_ = false;
    rt::Ref<rt::Object> context_;  // the hardware renderer's GL context; none for cairo
    std::optional<BlendMode> overrideBlendMode_;
    double pixelRatio_ = 1;
    bool roundPixels_ = false;
    Stage* stage_ = nullptr;  // not owned: the stage owns its renderer, a cache renderer is set before each draw
    geom::ColorTransform tempColorTransform_;
    bool transparent_ = false;
    rt::String type_;
    double worldAlpha_ = 1;
    std::optional<geom::ColorTransform> worldColorTransform_;
    // Applied after every object's render transform; null is the identity. The stage points it at its
    // own display matrix; setWorldTransform_ points it at a matrix this renderer keeps.
    geom::Matrix* worldTransform_ = nullptr;

    // Copies the matrix into this renderer's own and makes it the world transform.
    void setWorldTransform_(const geom::Matrix& matrix);

    // ---- The ten operations of a concrete renderer (empty here)
    virtual void clear_() {}
    virtual void popMask_() {}
    virtual void popMaskObject_(DisplayObject& object, bool handleScrollRect = true);
    virtual void popMaskRect_() {}
    virtual void pushMask_(DisplayObject& mask);
    virtual void pushMaskObject_(DisplayObject& object, bool handleScrollRect = true);
    virtual void pushMaskRect_(const geom::Rectangle& rect, const geom::Matrix& transform);
    virtual void render_(IBitmapDrawable& object);
    virtual void resize_(int32_t width, int32_t height);
    virtual void setBlendMode_(std::optional<BlendMode> value);

    // ---- Shared work
    double getAlpha_(double value) const { return value * worldAlpha_; }
    // The argument itself without a world colour transform; otherwise the scratch transform holding
    // the world transform combined with the argument, valid until the next call.
    const geom::ColorTransform& getColorTransform_(const geom::ColorTransform& value);
    // Dispatches the object's custom render event, when it has one and is renderable.
    void renderEvent_(DisplayObject& object);
    // Whether the object's cache must be drawn in hardware: true, false or undecided (none).
    std::optional<bool> shouldCacheHardware_(DisplayObject* object, std::optional<bool> value);
    std::optional<bool> shouldCacheHardware_DisplayObject_(DisplayObject& object, std::optional<bool> value);
    // Creates, refreshes, re-places or drops the object's cached bitmap; true when the cache was drawn,
    // moved or dropped.
    bool updateCacheBitmap_(DisplayObject* object, bool force);

    // The object's drawable type read by name (a missing or non-numeric value counts as 0).
    static int32_t drawableTypeOf_(IBitmapDrawable& object);

    // Whether a raster of the size can be made for the object (BitmapData::sizeAllowed_). One that
    // cannot leaves the object undrawn while it lasts, and the first refusal for each object is logged
    // with the object's class and name, what the raster was for and its size; the frame goes on.
    static bool rasterAllowed_(DisplayObject* object, int64_t width, int64_t height, std::string_view what);
    // What a refusal's log line says of the object after its name: the animation runtime names the
    // library symbol that made it. Null adds nothing; the registry's reset clears it.
    static std::string (*describeSource_)(const DisplayObject& object);

    static void registerClass();

private:
    void drawCacheBitmap_(DisplayObject& object, const rt::String& cacheType, const geom::ColorTransform& colorTransform,
                          int32_t bitmapWidth, int32_t bitmapHeight, uint32_t fillColor, double offsetX, double offsetY);
    void drawSoftwareCache_(DisplayObject& object, CairoRenderer& renderer);
    void drawHardwareCache_(DisplayObject& object, DisplayObjectRenderer& renderer, HardwareRenderer& cacheRenderer,
                            int32_t bitmapWidth, int32_t bitmapHeight);

    geom::Matrix ownWorldTransform_;
};

}  // namespace kite::display
