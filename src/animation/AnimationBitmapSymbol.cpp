#include "animation/AnimationBitmapSymbol.h"

#include "animation/AnimationLibrary.h"
#include "animation/_internal/Bitmaps.h"
#include "kite/display/Bitmap.h"
#include "runtime/ClassBuilder.h"

namespace animation {

rt::Ref<kite::display::DisplayObject> AnimationBitmapSymbol::createObject_(AnimationLibrary* library) {
    rt::Ref<kite::display::BitmapData> data = library ? _internal::bitmapDataOf(library->getImage(path)) : nullptr;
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
