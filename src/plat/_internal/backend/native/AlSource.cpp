/*
 * Wraps an OpenAL source in an owning handle: create it, attach a filled buffer, start it, then
 * poll its state until it stops. Each of these steps clears the sticky AL error before its call
 * and reads it after, and an empty handle is turned away before AL is touched.
 */
#include "plat/_internal/backend/native/AlSource.h"

#include "plat/_internal/backend/native/AlError.h"

#include <AL/al.h>

namespace plat::_internal::backend::native {

void AlSourceRelease::operator()(unsigned name) const noexcept {
    ALuint al = name;
    // OpenAL stops a source that is still playing before it deletes it, so no stop call is needed.
    alDeleteSources(1, &al);
}

AlSourceHandle plat_al_source_create() {
    ALuint name = 0;
    discardAlError();
    alGenSources(1, &name);
    if (!noAlError()) return {};
    return AlSourceHandle(name);
}

bool plat_al_source_set_buffer(const AlSourceHandle& source, const AlBufferHandle& buffer) {
    // An empty buffer is refused because OpenAL takes name 0 as a request to detach the current
    // one.
    if (!source || !buffer) return false;
    discardAlError();
    // AL_BUFFER is an integer property, but it carries an unsigned buffer name.
    alSourcei(source.get(), AL_BUFFER, static_cast<ALint>(buffer.get()));
    return noAlError();
}

bool plat_al_source_play(const AlSourceHandle& source) {
    if (!source) return false;
    discardAlError();
    alSourcePlay(source.get());
    return noAlError();
}

AlSourceState plat_al_source_state(const AlSourceHandle& source) {
    if (!source) return AlSourceState::Invalid;
    ALint state = AL_NONE;
    discardAlError();
    alGetSourcei(source.get(), AL_SOURCE_STATE, &state);
    if (!noAlError()) return AlSourceState::Invalid;
    switch (state) {
        case AL_INITIAL: return AlSourceState::Initial;
        case AL_PLAYING: return AlSourceState::Playing;
        case AL_PAUSED: return AlSourceState::Paused;
        case AL_STOPPED: return AlSourceState::Stopped;
        default: return AlSourceState::Invalid;
    }
}

}  // namespace plat::_internal::backend::native
