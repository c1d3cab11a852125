/*
 * Copies a transform and binds the class to the runtime, with the same defaults as the C++
 * constructor: volume 1 and pan 0.
 */
#include "kite/media/SoundTransform.h"

#include "runtime/ClassBuilder.h"

namespace kite::media {

// Volume goes first, as in the constructor; swapping the two doubles would still compile.
rt::Ref<SoundTransform> SoundTransform::clone() const { return rt::make<SoundTransform>(volume, pan); }

void SoundTransform::registerClass() {
    rt::ClassBuilder<SoundTransform>("kite.media.SoundTransform")
        .constructor<double, double>(rt::defaults(1.0, 0.0))
        .field("leftToLeft", &SoundTransform::leftToLeft)
        .field("leftToRight", &SoundTransform::leftToRight)
        .field("pan", &SoundTransform::pan)
        .field("rightToLeft", &SoundTransform::rightToLeft)
        .field("rightToRight", &SoundTransform::rightToRight)
        .field("volume", &SoundTransform::volume)
        .method("clone", &SoundTransform::clone);
}

}  // namespace kite::media
