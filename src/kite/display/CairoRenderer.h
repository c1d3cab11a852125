#pragma once
// The software renderer: draws a display tree, or one bitmap data, into a cairo context. Masks and
// scroll rectangles are the cairo state stack (every push saves, every pop restores), blend modes map
// to cairo operators, and each kind of drawable is drawn by its static draw path in _internal.
// The stage points `cairo` at the window's context before each frame; a null context draws nothing.
#include <optional>

#include "kite/display/DisplayObjectRenderer.h"

namespace plat::graphics::cairo {
class Cairo;
}

namespace kite::display {

class CairoRenderer : public DisplayObjectRenderer {
public:
    using Cairo = plat::graphics::cairo::Cairo;

    explicit CairoRenderer(rt::Ref<Cairo> cairo = nullptr);
    ~CairoRenderer() override;

    rt::Ref<Cairo> cairo;
    geom::Matrix matrix_;  // scratch of applyMatrix

    void clear_() override;
    void popMask_() override;
    void popMaskObject_(DisplayObject& object, bool handleScrollRect = true) override;
    void popMaskRect_() override;
    void pushMask_(DisplayObject& mask) override;
    void pushMaskObject_(DisplayObject& object, bool handleScrollRect = true) override;
    void pushMaskRect_(const geom::Rectangle& rect, const geom::Matrix& transform) override;
    void render_(IBitmapDrawable& object) override;
    void setBlendMode_(std::optional<BlendMode> value) override;

    // Draws the object by the path of its drawable type; adds its outline to the current path.
    void renderDrawable_(IBitmapDrawable* object);
    void renderDisplayObject_(DisplayObject& object);
    void renderDrawableMask_(IBitmapDrawable* object);
    // Adds the outline of an object inside a mask (a container's child, a button's state) under the
    // object's own transform, and leaves the context's transform as it was.
    void renderNestedMask_(DisplayObject& object);
    // Sets the operator matching the blend mode on the context.
    static void setBlendModeCairo_(Cairo& cairo, std::optional<BlendMode> value);
    // Makes the matrix (followed by the world transform when the context is this renderer's own) the
    // context's transform. False, and the transform left as it was, when cairo cannot take it
    // (singular or not finite): the caller then paints nothing.
    bool applyMatrix(const geom::Matrix& matrix, Cairo* context = nullptr);

    static void registerClass();
};

}  // namespace kite::display
