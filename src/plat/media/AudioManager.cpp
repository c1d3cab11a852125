/*
 * Runs the process-wide audio context through init, suspend, resume and shutdown. init stores the
 * context, and the other three do their OpenAL work on whichever context is current at the time of
 * the call. registerClass installs all four as the application shell's hooks, so it must run
 * before the shell calls them.
 */
#include "plat/media/AudioManager.h"

#include "plat/app/_internal/NativeApplication.h"
#include "plat/media/AudioContext.h"
#include "plat/media/OpenALAudioContext.h"
#include "plat/utils/Log.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Registry.h"

namespace plat::media {

rt::Ref<AudioContext> AudioManager::context;

// A context passed in is stored as it is: no device is opened and nothing is made current for it.
void AudioManager::init(const rt::Ref<AudioContext>& given) {
    if (context) return;
    rt::Ref<AudioContext> made = given;
    if (!made) {
        made = rt::make<AudioContext>();
        if (made->type == "openal") {
            OpenALAudioContext& al = *made->openal;
            OpenALAudioContext::Device* device = al.openDevice(nullptr);
            // Without a device the rest stays inert: sources act without a context and play nothing.
            if (!device) utils::Log::warn("Could not open the default audio device: playing without sound");
            OpenALAudioContext::Context* ctx = al.createContext(device);
            // Making the context current is what lets the other operations find it, as they ask
            // for the current context and keep no handle of their own.
            al.makeContextCurrent(ctx);
            al.processContext(ctx);
        }
    }
    context = made;
}

void AudioManager::resume() {
    if (!context || context->type != "openal" || !context->openal) return;
    OpenALAudioContext& al = *context->openal;
    if (OpenALAudioContext::Context* current = al.getCurrentContext()) {
        // Mirrors suspend in reverse: the device runs again before the context is processed.
        al.resumeDevice(al.getContextsDevice(current));
        al.processContext(current);
    }
}

void AudioManager::suspend() {
    if (!context || context->type != "openal" || !context->openal) return;
    OpenALAudioContext& al = *context->openal;
    if (OpenALAudioContext::Context* current = al.getCurrentContext()) {
        al.suspendContext(current);
        if (OpenALAudioContext::Device* device = al.getContextsDevice(current)) al.pauseDevice(device);
    }
}

void AudioManager::shutdown() {
    if (context && context->type == "openal" && context->openal) {
        OpenALAudioContext& al = *context->openal;
        if (OpenALAudioContext::Context* current = al.getCurrentContext()) {
            // The order matters: the device is looked up while the context still exists, the
            // context stops being current before it is destroyed, and the device is closed last
            // because OpenAL refuses to close one that still has contexts.
            OpenALAudioContext::Device* device = al.getContextsDevice(current);
            al.makeContextCurrent(nullptr);
            al.destroyContext(current);
            if (device) al.closeDevice(device);
        }
    }
    // This happens for a "custom" context too, and it lets a later init start afresh.
    context = nullptr;
}

void AudioManager::registerClass() {
    // A reset just drops the reference; it performs none of the OpenAL steps in shutdown.
    rt::Registry::addResetHook([] { context = nullptr; });
    using plat::app::_internal::NativeApplication;
    NativeApplication::audio.init = [] { init(); };
    NativeApplication::audio.suspend = [] { suspend(); };
    NativeApplication::audio.resume = [] { resume(); };
    NativeApplication::audio.shutdown = [] { shutdown(); };
    rt::ClassBuilder<AudioManager> b("plat.media.AudioManager");
    b.staticMethod("init", &AudioManager::init, rt::defaults(rt::Ref<AudioContext>()));
    b.staticMethod("resume", &AudioManager::resume);
    b.staticMethod("suspend", &AudioManager::suspend);
    b.staticMethod("shutdown", &AudioManager::shutdown);
}

}  // namespace plat::media
