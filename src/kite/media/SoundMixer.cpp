/*
 * Keeps one list of channels and one global transform for the whole program. Channels enter the
 * list when constructed and leave on stop or completion; its references keep a playing channel
 * alive after the caller drops it. Sound::play checks the list's size against the limit, and
 * setting a transform updates each listed channel.
 */
#include "kite/media/SoundMixer.h"

#include <algorithm>

#include "kite/media/SoundChannel.h"
#include "kite/media/SoundTransform.h"
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"

namespace kite::media {

int32_t SoundMixer::bufferTime = 0;
std::vector<rt::Ref<SoundChannel>> SoundMixer::soundChannels_;
rt::Ref<SoundTransform> SoundMixer::soundTransform_;

// Created on first use with volume 1 and pan 0, also after a reset. Changing the returned object's
// fields does not by itself update playing channels; set_soundTransform does.
rt::Ref<SoundTransform> SoundMixer::get_soundTransform() {
    if (!soundTransform_) soundTransform_ = rt::make<SoundTransform>();
    return soundTransform_;
}

rt::Ref<SoundTransform> SoundMixer::set_soundTransform(const rt::Ref<SoundTransform>& value) {
    if (!value) return value;
    // Stored before the walk because each channel reads the mixer's transform while updating.
    soundTransform_ = value->clone();
    // Index walk: a channel's update cannot change the list, but a copy of the reference keeps it alive.
    for (size_t i = 0; i < soundChannels_.size(); ++i) {
        rt::Ref<SoundChannel> channel = soundChannels_[i];
        channel->updateTransform_();
    }
    return value;
}

void SoundMixer::stopAll() {
    // The list is taken whole, so each stop finds its channel already gone instead of searching for it
    // and closing the gap; its storage comes back for the next plays when no stop registered a channel.
    std::vector<rt::Ref<SoundChannel>> channels;
    channels.swap(soundChannels_);
    for (const auto& channel : channels) channel->stop();
    // Drops the references but keeps the capacity, which the swap below hands back.
    channels.clear();
    if (soundChannels_.empty()) soundChannels_.swap(channels);
}

void SoundMixer::registerSoundChannel_(const rt::Ref<SoundChannel>& channel) { soundChannels_.push_back(channel); }

// Compares by identity and removes the first match; a pointer that is not listed changes nothing.
// Erasing may release the last reference to the channel.
void SoundMixer::unregisterSoundChannel_(const SoundChannel* channel) {
    auto it = std::find_if(soundChannels_.begin(), soundChannels_.end(),
                           [channel](const rt::Ref<SoundChannel>& c) { return c.get() == channel; });
    if (it != soundChannels_.end()) soundChannels_.erase(it);
}

namespace {
// Gives null for a null object or one of another class; registering then skips it and
// unregistering finds no match.
rt::Ref<SoundChannel> asChannel(const rt::Ref<rt::Object>& o) {
    return rt::Ref<SoundChannel>(dynamic_cast<SoundChannel*>(o.get()));
}
}  // namespace

void SoundMixer::registerClass() {
    rt::Registry::addResetHook([] {
        // Stopping comes first because clearing alone would release the channels without going
        // through dispose_. The clear then drops any channel registered during the stops.
        stopAll();
        soundChannels_.clear();
        soundTransform_ = nullptr;
        bufferTime = 0;
    });
    rt::ClassBuilder<SoundMixer>("kite.media.SoundMixer")
        .staticConstant("MAX_ACTIVE_CHANNELS", MAX_ACTIVE_CHANNELS)
        .staticField("bufferTime", &bufferTime)
        .staticProperty("__soundChannels",
                        [] {
                            // Each read builds a new array, so changing it leaves the mixer's list
                            // as it is.
                            auto a = rt::make<rt::Array>();
                            for (const auto& c : soundChannels_) a->push(rt::Dynamic(c));
                            return a;
                        })
        .staticProperty("__soundTransform", &get_soundTransform)
        .staticProperty("soundTransform", &get_soundTransform, &set_soundTransform)
        .staticMethod("get_soundTransform", &get_soundTransform)
        .staticMethod("set_soundTransform", &set_soundTransform)
        .staticMethod("stopAll", &stopAll)
        .staticMethod("areSoundsInaccessible", &areSoundsInaccessible)
        .staticMethod("__registerSoundChannel",
                      [](const rt::Ref<rt::Object>& c) {
                          if (auto ch = asChannel(c)) registerSoundChannel_(ch);
                      })
        .staticMethod("__unregisterSoundChannel",
                      [](const rt::Ref<rt::Object>& c) { unregisterSoundChannel_(asChannel(c).get()); });
}

}  // namespace kite::media
