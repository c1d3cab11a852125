#pragma once

#include "plat/_internal/backend/native/AlBuffer.h"
#include "plat/_internal/backend/native/Handle.h"

namespace plat::_internal::backend::native {

struct AlSourceRelease {
    void operator()(unsigned name) const noexcept;
};
// An OpenAL source name; 0 is none. Released while its device's context is current, before its buffers.
using AlSourceHandle = Handle<unsigned, AlSourceRelease>;

// `Invalid` answers for an empty handle or a source the current context does not know.
enum class AlSourceState { Initial, Playing, Paused, Stopped, Invalid };

// A new source on the current context; an empty handle when there is no context.
AlSourceHandle plat_al_source_create();

// Makes `buffer` the one thing the source plays. False on an empty handle or an AL error.
bool plat_al_source_set_buffer(const AlSourceHandle& source, const AlBufferHandle& buffer);

// Starts playing from the beginning; the device mixes it in the background.
bool plat_al_source_play(const AlSourceHandle& source);

// Where the source is; polling it until `Stopped` is how a caller steps a sound to its end.
AlSourceState plat_al_source_state(const AlSourceHandle& source);

}  // namespace plat::_internal::backend::native
