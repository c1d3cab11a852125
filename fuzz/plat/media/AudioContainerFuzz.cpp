// The audio decoder on any bytes: a sound decodes to a buffer in a layout OpenAL plays (one or two
// channels of 8 or 16 bits, a positive rate, whole frames) or to null. Built once per container (WAV,
// Ogg, FLAC, MP3): each target's seed corpus of real files keeps the fuzzer inside that container's reader.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "plat/media/AudioBuffer.h"
#include "plat/utils/Bytes.h"
#include "plat/utils/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::utils::Log::throwErrors = false;
    plat::utils::Log::level = plat::utils::LogLevel::NONE;
    auto bytes = plat::utils::Bytes::alloc(static_cast<int32_t>(size));
    if (size > 0) std::memcpy(bytes->getData(), data, size);
    if (auto buffer = plat::media::AudioBuffer::fromBytes(bytes)) {
        bool layout = (buffer->channels == 1 || buffer->channels == 2) &&
                      (buffer->bitsPerSample == 8 || buffer->bitsPerSample == 16) && buffer->sampleRate > 0;
        if (!layout || buffer->data.get_length() % (buffer->channels * buffer->bitsPerSample / 8) != 0)
            __builtin_trap();
    }
    return 0;
}
