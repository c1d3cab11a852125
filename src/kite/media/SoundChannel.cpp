/*
 * Drives one audio source from start to disposal. The constructor attaches the completion
 * listener, constructed_ starts the source and registers the channel with SoundMixer, and stop or
 * source_onComplete unregisters it and disposes of the source. isValid_ marks that a source is
 * held, and the position, transform and disposal methods test it first. The stored transform keeps
 * the channel's own values; the mixer's are combined in only on the way to the source.
 */
#include "kite/media/SoundChannel.h"

#include <algorithm>
#include <cmath>

#include "kite/events/Event.h"
#include "kite/media/SoundMixer.h"
#include "kite/media/SoundTransform.h"
#include "plat/media/AudioSource.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"

namespace kite::media {

SoundChannel::SoundChannel(rt::Ref<plat::media::AudioSource> source, rt::Ref<SoundTransform> soundTransform)
    : soundTransform_(soundTransform ? std::move(soundTransform) : rt::make<SoundTransform>()) {
    if (source) {
        source_ = std::move(source);
        source_->onComplete->add(completeListener());
        isValid_ = true;
        pendingStart_ = true;
    }
}

// Starting and registering hand out references to this channel, so they wait for the finished object.
void SoundChannel::constructed_() {
    if (pendingStart_) {
        pendingStart_ = false;
        source_->play();
    }
    SoundMixer::registerSoundChannel_(rt::Ref<SoundChannel>(this));
}

double SoundChannel::get_position() const {
    if (!isValid_) return 0;
    return static_cast<double>(source_->get_currentTime()) + static_cast<double>(source_->offset);
}

double SoundChannel::set_position(double value) {
    if (!isValid_) return 0;
    // Positions include the start offset and the source's time does not: 5000 with an offset of
    // 2000 seeks to 3000.
    source_->set_currentTime(rt::num::truncToInt32(value) - source_->offset);
    return value;
}

rt::Ref<SoundTransform> SoundChannel::get_soundTransform() const { return soundTransform_->clone(); }

// Copies pan and volume, so the caller's object stays separate; null changes nothing. A volume of
// 0.5 under a mixer volume of 0.4 gives a gain of 0.2, while 0.5 stays stored.
rt::Ref<SoundTransform> SoundChannel::set_soundTransform(const rt::Ref<SoundTransform>& value) {
    if (!value) return value;
    soundTransform_->pan = value->pan;
    soundTransform_->volume = value->volume;
    if (isValid_) {
        const SoundTransform& mixer = *SoundMixer::get_soundTransform();
        source_->set_gain(value->volume * mixer.volume);
        applyPan_(*source_, std::clamp(value->pan + mixer.pan, -1.0, 1.0));
    }
    return value;
}

// Outside -1..1 the square root would be NaN, so callers clamp first. A pan of 0.6 gives z = -0.8,
// which keeps x and z at distance 1 from the centre.
void SoundChannel::applyPan_(plat::media::AudioSource& source, double pan) {
    plat::math::Vector4 position = source.get_position();
    position.x = pan;
    position.z = -std::sqrt(1 - pan * pan);
    source.set_position(position);
}

// Sends the stored values through the setter again to pick up the mixer's current ones. They are
// stored unmixed, so repeated calls do not compound.
void SoundChannel::updateTransform_() { set_soundTransform(get_soundTransform()); }

const rt::Callback<void()>& SoundChannel::completeListener() {
    if (!completeListener_) completeListener_ = rt::bind(this, &SoundChannel::source_onComplete);
    return completeListener_;
}

void SoundChannel::stop() {
    rt::Ref<SoundChannel> self(this);  // unregistering may drop the mixer's reference
    // Comes before the validity test so that a channel made without a source, which is registered
    // too, also leaves the list.
    SoundMixer::unregisterSoundChannel_(this);
    if (!isValid_) return;
    dispose_();  // disposing the source stops it
}

void SoundChannel::dispose_() {
    if (!isValid_) return;
    // Removed before disposal, so nothing the source announces while being disposed of reaches
    // source_onComplete.
    source_->onComplete->remove(completeListener());
    source_->dispose();
    source_ = nullptr;
    isValid_ = false;
}

void SoundChannel::source_onComplete() {
    rt::Ref<SoundChannel> self(this);
    SoundMixer::unregisterSoundChannel_(this);
    // Unregistering and disposing come before the event, so a listener finds the channel's slot
    // free and can start the next sound at once.
    dispose_();
    events::Event event(events::Event::SOUND_COMPLETE);
    dispatchEvent(event);
}

void SoundChannel::registerClass() {
    rt::ClassBuilder<SoundChannel, events::EventDispatcher>("kite.media.SoundChannel")
        .constructor<rt::Ref<plat::media::AudioSource>, rt::Ref<SoundTransform>>(
            rt::defaults(rt::Ref<plat::media::AudioSource>(), rt::Ref<SoundTransform>()))
        .field("leftPeak", &SoundChannel::leftPeak)
        .field("rightPeak", &SoundChannel::rightPeak)
        .field("__isValid", &SoundChannel::isValid_)
        .field("__soundTransform", &SoundChannel::soundTransform_)
        .field("__source", &SoundChannel::source_)
        .property("position", &SoundChannel::get_position, &SoundChannel::set_position, rt::accessors)
        .property("soundTransform", &SoundChannel::get_soundTransform, &SoundChannel::set_soundTransform,
                  rt::accessors)
        .method("stop", &SoundChannel::stop)
        .method("__updateTransform", &SoundChannel::updateTransform_)
        .method("__dispose", &SoundChannel::dispose_)
        .method("source_onComplete", &SoundChannel::source_onComplete);
}

}  // namespace kite::media
