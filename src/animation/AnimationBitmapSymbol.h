#pragma once
// A picture of the library: the image at `path`, its transparency optionally in the red channel of the
// image at `alpha`. Builds a Bitmap.
#include "animation/AnimationSymbol.h"
#include "runtime/Dynamic.h"

namespace animation {

class AnimationBitmapSymbol : public AnimationSymbol {
public:
    rt::String alpha;
    rt::String path;
    rt::Dynamic smooth;  // raw; absent counts as true

    rt::Ref<kite::display::DisplayObject> createObject_(AnimationLibrary* library) override;

    static void registerClass();
};

}  // namespace animation
