#pragma once

#include "plat/_internal/backend/native/Handle.h"

#include <cstddef>
#include <span>

namespace plat::_internal::backend::native {

struct AlBufferRelease {
    void operator()(unsigned name) const noexcept;
};
// An OpenAL buffer name; 0 is none. Released while its device's context is current and no source holds it.
using AlBufferHandle = Handle<unsigned, AlBufferRelease>;

// Interleaved PCM layouts: 8-bit samples are unsigned, 16-bit ones signed native-endian.
enum class AlFormat { Mono8, Mono16, Stereo8, Stereo16 };

// A new empty buffer on the current context; an empty handle when there is no context.
AlBufferHandle plat_al_buffer_create();

// Copies `data` (whole frames of `format`) into the buffer, to be played at `frequency` frames a second.
// False on an empty handle, a partial frame, a non-positive frequency or an AL error.
bool plat_al_buffer_data(const AlBufferHandle& buffer, AlFormat format, std::span<const std::byte> data, int frequency);

}  // namespace plat::_internal::backend::native
