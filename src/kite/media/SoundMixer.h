#pragma once
// The registry of live channels and the global transform that every channel's gain and pan combine
// with. Static members only.
#include <cstdint>
#include <vector>

#include "runtime/Object.h"

namespace kite::media {

class SoundChannel;
class SoundTransform;

class SoundMixer {
public:
    static constexpr int32_t MAX_ACTIVE_CHANNELS = 32;
    static int32_t bufferTime;
    static std::vector<rt::Ref<SoundChannel>> soundChannels_;
    static rt::Ref<SoundTransform> soundTransform_;

    // The stored transform itself, not a copy.
    static rt::Ref<SoundTransform> get_soundTransform();
    // Stores a clone and re-applies every channel's transform; null is ignored.
    static rt::Ref<SoundTransform> set_soundTransform(const rt::Ref<SoundTransform>& value);
    static void stopAll();
    static bool areSoundsInaccessible() { return false; }
    static void registerSoundChannel_(const rt::Ref<SoundChannel>& channel);
    static void unregisterSoundChannel_(const SoundChannel* channel);

    static void registerClass();
};

}  // namespace kite::media
