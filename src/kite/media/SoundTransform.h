#pragma once
// The volume and pan of one playback, or of all of them (the mixer's). The four mix fields are kept and
// read back but take no part in playback.
#include "runtime/Object.h"

namespace kite::media {

class SoundTransform : public rt::Object {
public:
    explicit SoundTransform(double vol = 1, double panning = 0) : pan(panning), volume(vol) {}

    double leftToLeft = 0;
    double leftToRight = 0;
    double pan = 0;
    double rightToLeft = 0;
    double rightToRight = 0;
    double volume = 1;

    // A new transform with this volume and pan; its mix fields are 0.
    rt::Ref<SoundTransform> clone() const;

    static void registerClass();
};

}  // namespace kite::media
