#pragma once
// Owner of the process's OpenAL device and context: opened at start, suspended and resumed with the
// window's activation, released at exit.
#include "plat/media/AudioContext.h"

namespace plat::media {


class AudioManager {
public:
    static rt::Ref<AudioContext> context;

    // Nothing when a context is set; else the given one, or a new OpenAL context on the default device.
    static void init(const rt::Ref<AudioContext>& context = nullptr);
    static void resume();
    static void suspend();
    static void shutdown();

    // Also connects the application shell's audio hooks to these operations.
    static void registerClass();
};

}  // namespace plat::media
