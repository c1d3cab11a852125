#pragma once

#include "plat/_internal/backend/native/Handle.h"

namespace plat::_internal::backend::native {

struct AlDevice;  // Opaque; an open OpenAL output device with its context.

struct AlDeviceRelease {
    void operator()(AlDevice* device) const noexcept;
};
using AlDeviceHandle = Handle<AlDevice*, AlDeviceRelease>;

// Opens the default output device and makes a context on it current for the process. An empty handle when
// there is no usable device. OpenAL reads its configuration (ALSOFT_CONF and the usual files) once, at the
// first open in the process.
AlDeviceHandle plat_al_open();

// Detaches and destroys the context, then closes the device, which finishes whatever the device was writing.
// Buffers and sources made on it must be released first.
void plat_al_close(AlDeviceHandle& device);

}  // namespace plat::_internal::backend::native
