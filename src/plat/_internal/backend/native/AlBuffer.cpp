/*
 * Creates, fills and deletes OpenAL buffers whose names are owned by handles. Creation and upload
 * first discard any old AL error and then read the error state, so a failure left by earlier code
 * is not blamed on them.
 */
#include "plat/_internal/backend/native/AlBuffer.h"

#include "plat/_internal/backend/native/AlError.h"

#include <AL/al.h>

#include <climits>

namespace plat::_internal::backend::native {

namespace {

struct FormatInfo {
    ALenum al;
    std::size_t frameBytes;
};

// Frame bytes are channels times bytes per sample: Stereo16 gives 2 * 2 = 4, so 10 bytes of data
// leave a remainder of 2 and are refused.
FormatInfo formatInfo(AlFormat format) {
    switch (format) {
        case AlFormat::Mono8: return {AL_FORMAT_MONO8, 1};
        case AlFormat::Mono16: return {AL_FORMAT_MONO16, 2};
        case AlFormat::Stereo8: return {AL_FORMAT_STEREO8, 2};
        case AlFormat::Stereo16: return {AL_FORMAT_STEREO16, 4};
    }
    // Reached only by a value outside the enum; the zero frame size marks it as unusable.
    return {AL_NONE, 0};
}

}  // namespace

void AlBufferRelease::operator()(unsigned name) const noexcept {
    ALuint al = name;
    alDeleteBuffers(1, &al);
}

AlBufferHandle plat_al_buffer_create() {
    ALuint name = 0;
    discardAlError();
    alGenBuffers(1, &name);
    if (!noAlError()) return {};
    return AlBufferHandle(name);
}

bool plat_al_buffer_data(const AlBufferHandle& buffer, AlFormat format, std::span<const std::byte> data,
                         int frequency) {
    FormatInfo info = formatInfo(format);
    // The zero frame size has to be caught here, before the remainder below divides by it.
    if (!buffer || info.frameBytes == 0 || frequency <= 0) return false;
    // AL takes the size as a signed int; larger data cannot be passed in one call.
    if (data.size() % info.frameBytes != 0 || data.size() > static_cast<std::size_t>(INT_MAX)) return false;
    discardAlError();
    alBufferData(buffer.get(), info.al, data.data(), static_cast<ALsizei>(data.size()), frequency);
    return noAlError();
}

}  // namespace plat::_internal::backend::native
