#pragma once
// The display object that shows one bitmap data at its own transform. It draws nothing itself: the
// renderers take their bitmap path by its drawable type (2). Bounds and hit tests treat it as the plain
// rectangle (0, 0) to (bitmap width, bitmap height), left and top edges open, right and bottom closed;
// no pixel is tested. `imageVersion_` is the image version last drawn, so a pixel change marks the
// object render-dirty on the next frame.
#include <optional>

#include "kite/display/DisplayObject.h"
#include "kite/display/PixelSnapping.h"

namespace kite::display {

class BitmapData;

class Bitmap : public DisplayObject {
public:
    explicit Bitmap(rt::Ref<BitmapData> bitmapData = nullptr, std::optional<PixelSnapping> pixelSnapping = std::nullopt,
                    bool smoothing = false);
    ~Bitmap() override;

    std::optional<PixelSnapping> pixelSnapping;
    bool smoothing = false;
    rt::Ref<BitmapData> bitmapData_;
    int32_t imageVersion_ = 0;

    const rt::Ref<BitmapData>& get_bitmapData() const { return bitmapData_; }
    // Always turns smoothing off and forces the next draw.
    const rt::Ref<BitmapData>& set_bitmapData(const rt::Ref<BitmapData>& value);

    void enterFrame_(int32_t deltaTime) override;
    void getBounds_(geom::Rectangle& rect, const geom::Matrix& matrix) override;
    bool hitTest_(double x, double y, bool shapeFlag, std::vector<rt::Ref<DisplayObject>>* stack, bool interactiveOnly,
                  DisplayObject* hitObject) override;
    bool hitTestMask_(double x, double y) override;
    // A bitmap data 0 wide (high) keeps the scale.
    double set_height(double value) override;
    double set_width(double value) override;

    static void registerClass();

private:
    // The stage point in local space, inside the bitmap's rectangle.
    bool localHit(double x, double y, double& px, double& py);
};

}  // namespace kite::display
