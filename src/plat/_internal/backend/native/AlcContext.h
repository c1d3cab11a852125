#pragma once
// The ALC calls of the audio manager, one typed function each, over opaque device and context pointers.
// Null in gives null or nothing out; no ALC result is required to succeed.

namespace plat::_internal::backend::native {

struct AlcDevice;   // an ALCdevice
struct AlcContext;  // an ALCcontext

// Null name: the default device.
AlcDevice* plat_alc_open_device(const char* name);
AlcContext* plat_alc_create_context(AlcDevice* device);
bool plat_alc_make_context_current(AlcContext* context);
void plat_alc_process_context(AlcContext* context);
AlcContext* plat_alc_get_current_context();
AlcDevice* plat_alc_get_contexts_device(AlcContext* context);
void plat_alc_suspend_context(AlcContext* context);
// Through ALC_SOFT_pause_device when the device has it; nothing otherwise.
void plat_alc_pause_device(AlcDevice* device);
void plat_alc_resume_device(AlcDevice* device);
void plat_alc_destroy_context(AlcContext* context);
bool plat_alc_close_device(AlcDevice* device);

}  // namespace plat::_internal::backend::native
