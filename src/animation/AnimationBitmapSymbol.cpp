/*
 * Builds a fresh Bitmap for a picture symbol from the image the library keeps under the symbol's
 * path. The path goes to the library, the image it returns is wrapped in bitmap data, and the new
 * Bitmap takes that data with the smoothing choice.
 */
#include "animation/AnimationBitmapSymbol.h"

#include "animation/AnimationLibrary.h"
#include "kite/display/BitmapData.h"
#include "plat/graphics/Image.h"
#include "kite/display/Bitmap.h"
#include "runtime/ClassBuilder.h"

namespace animation {

rt::Ref<kite::display::DisplayObject> AnimationBitmapSymbol::createObject_(AnimationLibrary* library) {
    // The alpha path is not needed here, because the library's getImage does the merge itself.
    // Without a library the image is null.
    auto image = library ? library->getImage(path).as<plat::graphics::Image>() : nullptr;
    rt::Ref<kite::display::BitmapData> data = kite::display::BitmapData::fromImage(image);
    // Null counts as true, so smoothing goes off only for a present value that converts to false.
    bool smoothing = smooth.isNull() || smooth.toBool();
    return rt::make<kite::display::Bitmap>(data, kite::display::PixelSnapping::AUTO, smoothing);
}

void AnimationBitmapSymbol::registerClass() {
    rt::ClassBuilder<AnimationBitmapSymbol, AnimationSymbol>("animation.AnimationBitmapSymbol")
        .constructor<>()
        .field("alpha", &AnimationBitmapSymbol::alpha)
        .field("path", &AnimationBitmapSymbol::path)
        .field("smooth", &AnimationBitmapSymbol::smooth);
}

}  // namespace animation
