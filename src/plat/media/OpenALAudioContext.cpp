/*
 * Passes device and context calls straight to the native ALC wrappers and keeps no state of its
 * own, so the caller holds each returned pointer and has to release it. A device is opened first,
 * a context is created on it and then made current. Teardown runs the other way.
 */
#include "plat/media/OpenALAudioContext.h"

#include "plat/_internal/backend/native/AlcContext.h"
#include "runtime/ClassBuilder.h"

namespace plat::media {

namespace native = plat::_internal::backend::native;

OpenALAudioContext::Device* OpenALAudioContext::openDevice(const char* deviceName) {
    return native::plat_alc_open_device(deviceName);
}
OpenALAudioContext::Context* OpenALAudioContext::createContext(Device* device) {
    return native::plat_alc_create_context(device);
}
bool OpenALAudioContext::makeContextCurrent(Context* context) { return native::plat_alc_make_context_current(context); }
void OpenALAudioContext::processContext(Context* context) { native::plat_alc_process_context(context); }
OpenALAudioContext::Context* OpenALAudioContext::getCurrentContext() { return native::plat_alc_get_current_context(); }
OpenALAudioContext::Device* OpenALAudioContext::getContextsDevice(Context* context) {
    return native::plat_alc_get_contexts_device(context);
}
void OpenALAudioContext::suspendContext(Context* context) { native::plat_alc_suspend_context(context); }
void OpenALAudioContext::pauseDevice(Device* device) { native::plat_alc_pause_device(device); }
void OpenALAudioContext::resumeDevice(Device* device) { native::plat_alc_resume_device(device); }
// ALC wants a context to be no longer current when it is destroyed, so another one, or null, is
// made current first.
void OpenALAudioContext::destroyContext(Context* context) { native::plat_alc_destroy_context(context); }
// ALC refuses to close a device that still has contexts, so they are destroyed before this call.
bool OpenALAudioContext::closeDevice(Device* device) { return native::plat_alc_close_device(device); }

void OpenALAudioContext::registerClass() {
    rt::ClassBuilder<OpenALAudioContext> b("plat.media.OpenALAudioContext");
    b.constructor<>();
}

}  // namespace plat::media
