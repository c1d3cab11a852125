#pragma once
// A bitmap data over a library image, as bitmap symbols and bitmap fills make them.
#include "kite/display/BitmapData.h"

namespace animation::_internal {

// A transparent bitmap data showing the image; null without an image.
rt::Ref<kite::display::BitmapData> bitmapDataOf(const rt::Dynamic& image);

}  // namespace animation::_internal
