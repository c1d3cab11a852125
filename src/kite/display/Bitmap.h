#pragma once
// The display object that shows a bitmap data, as far as the display list needs it.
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

    rt::Ref<BitmapData> bitmapData;
    std::optional<PixelSnapping> pixelSnapping;
    bool smoothing;

    static void registerClass();
};

}  // namespace kite::display
