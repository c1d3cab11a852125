#pragma once
// One playback of a sound: owns the platform audio source of that playback, reads and moves its
// position, applies its transform combined with the mixer's, stops it, and announces the end of the
// last repeat with "soundComplete". The source is disposed of exactly once, on stop or completion.
#include "kite/events/EventDispatcher.h"
#include "kite/media/SoundTransform.h"
#include "plat/media/AudioSource.h"

namespace kite::media {

class SoundChannel : public events::EventDispatcher {
public:
    SoundChannel(rt::Ref<plat::media::AudioSource> source = nullptr, rt::Ref<SoundTransform> soundTransform = nullptr);
    void constructed_() override;

    double leftPeak = 1;
    double rightPeak = 1;
    bool isValid_ = false;
    rt::Ref<SoundTransform> soundTransform_;
    rt::Ref<plat::media::AudioSource> source_;

    double get_position() const;
    double set_position(double value);
    rt::Ref<SoundTransform> get_soundTransform() const;
    rt::Ref<SoundTransform> set_soundTransform(const rt::Ref<SoundTransform>& value);

    void stop();
    void updateTransform_();
    void dispose_();
    void source_onComplete();

    // Places a source for a pan in -1..1: x is the pan, z is -sqrt(1 - pan²), y and w stay.
    static void applyPan_(plat::media::AudioSource& source, double pan);

    static void registerClass();

private:
    bool pendingStart_ = false;
    // The listener on the source's onComplete, kept so that removing it builds no new one.
    rt::Callback<void()> completeListener_;
    const rt::Callback<void()>& completeListener();
};

}  // namespace kite::media
