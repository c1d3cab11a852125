/*
 * Makes a bitmap data of the image's own size and points it at that image; no buffer gives null.
 */
#include "animation/_internal/Bitmaps.h"

namespace animation::_internal {

rt::Ref<kite::display::BitmapData> bitmapDataOf(const rt::Dynamic& value) {
    auto image = value.as<plat::graphics::Image>();
    if (!image || !image->buffer) return nullptr;
    auto data = rt::make<kite::display::BitmapData>(image->width, image->height, true, 0);
    data->image = image;
    return data;
}

}  // namespace animation::_internal
