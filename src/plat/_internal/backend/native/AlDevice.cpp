/*
 * Opens the default output device with one context and hands both out as a single owned unit.
 * Teardown runs in reverse: the context is detached, forgotten and destroyed before its device is
 * closed.
 */
#include "plat/_internal/backend/native/AlDevice.h"

#include <AL/alc.h>

#include "plat/_internal/backend/native/AlPlayback.h"
#include "plat/_internal/backend/native/AlcContext.h"
#include "plat/_internal/backend/native/Error.h"

namespace plat::_internal::backend::native {

struct AlDevice {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
};

void AlDeviceRelease::operator()(AlDevice* device) const noexcept {
    // A context still current when destroyed would be left dangling for the next AL call.
    if (alcGetCurrentContext() == device->context) alcMakeContextCurrent(nullptr);
    // AlPlayback keys its parked sources and distance model by context address, so this must
    // precede the destroy: a later context could get the same address.
    plat_al_forget_context(device->context);
    alcDestroyContext(device->context);
    alcCloseDevice(device->device);
    delete device;
}

AlDeviceHandle plat_al_open() {
    // Goes through the wrapper to keep alsa-lib quiet during the open.
    auto* device = reinterpret_cast<ALCdevice*>(plat_alc_open_device(nullptr));
    if (!device) {
        plat_set_error("no audio output device can be opened");
        return {};
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
        // The context is null if creation failed, but exists if only making it current failed;
        // then it must go before the device closes.
        if (context) {
            plat_al_forget_context(context);
            alcDestroyContext(context);
        }
        alcCloseDevice(device);
        plat_set_error("no audio context can be made on the output device");
        return {};
    }
    return AlDeviceHandle(new AlDevice{device, context});
}

void plat_al_close(AlDeviceHandle& device) { device.reset(); }

}  // namespace plat::_internal::backend::native
