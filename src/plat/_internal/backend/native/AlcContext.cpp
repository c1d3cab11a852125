#include "plat/_internal/backend/native/AlcContext.h"

#include <AL/alc.h>
#include <dlfcn.h>

#include "plat/_internal/backend/native/AlPlayback.h"

namespace plat::_internal::backend::native {

namespace {

ALCdevice* dev(AlcDevice* d) { return reinterpret_cast<ALCdevice*>(d); }
ALCcontext* ctx(AlcContext* c) { return reinterpret_cast<ALCcontext*>(c); }

using DeviceFn = void(ALC_APIENTRY*)(ALCdevice*);

// The pause extension's entry points, looked up on the device itself, and only when it says it has them.
DeviceFn pauseExtension(ALCdevice* device, const char* name) {
    if (!device || alcIsExtensionPresent(device, "ALC_SOFT_pause_device") != ALC_TRUE) return nullptr;
    return reinterpret_cast<DeviceFn>(alcGetProcAddress(device, name));
}

// OpenAL reaches the sound card through alsa-lib, which prints a line to stderr for each step of an open
// that fails (ten of them on a machine without a sound card) before OpenAL reports its own reason; the
// caller says once that it plays without sound. So alsa-lib's error handler is silenced while a device
// opens, where that library is installed, and put back afterwards for whatever it reports later.
class QuietAlsa {
public:
    QuietAlsa() {
        lib_ = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (lib_) setHandler_ = reinterpret_cast<SetHandler>(dlsym(lib_, "snd_lib_error_set_handler"));
        if (setHandler_) setHandler_(&quiet);
    }
    ~QuietAlsa() {
        if (setHandler_) setHandler_(nullptr);  // alsa-lib's own handler again
        if (lib_) dlclose(lib_);
    }
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;

private:
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    static void quiet(const char*, int, const char*, int, const char*, ...) {}
    void* lib_ = nullptr;
    SetHandler setHandler_ = nullptr;
};

}  // namespace

AlcDevice* plat_alc_open_device(const char* name) {
    QuietAlsa quiet;
    return reinterpret_cast<AlcDevice*>(alcOpenDevice(name));
}

AlcContext* plat_alc_create_context(AlcDevice* device) {
    if (!device) return nullptr;
    return reinterpret_cast<AlcContext*>(alcCreateContext(dev(device), nullptr));
}

bool plat_alc_make_context_current(AlcContext* context) { return alcMakeContextCurrent(ctx(context)) == ALC_TRUE; }

void plat_alc_process_context(AlcContext* context) {
    if (context) alcProcessContext(ctx(context));
}

AlcContext* plat_alc_get_current_context() { return reinterpret_cast<AlcContext*>(alcGetCurrentContext()); }

AlcDevice* plat_alc_get_contexts_device(AlcContext* context) {
    if (!context) return nullptr;
    return reinterpret_cast<AlcDevice*>(alcGetContextsDevice(ctx(context)));
}

void plat_alc_suspend_context(AlcContext* context) {
    if (context) alcSuspendContext(ctx(context));
}

void plat_alc_pause_device(AlcDevice* device) {
    if (DeviceFn fn = pauseExtension(dev(device), "alcDevicePauseSOFT")) fn(dev(device));
}

void plat_alc_resume_device(AlcDevice* device) {
    if (DeviceFn fn = pauseExtension(dev(device), "alcDeviceResumeSOFT")) fn(dev(device));
}

void plat_alc_destroy_context(AlcContext* context) {
    if (!context) return;
    plat_al_forget_context(context);
    alcDestroyContext(ctx(context));
}

bool plat_alc_close_device(AlcDevice* device) { return device && alcCloseDevice(dev(device)) == ALC_TRUE; }

}  // namespace plat::_internal::backend::native
