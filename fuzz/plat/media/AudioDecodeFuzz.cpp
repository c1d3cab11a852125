// The sound decoders: any bytes decode to a buffer in a playable layout or to null, the codec reader
// answers or reports, a Base64 payload decodes or is refused, and an Ogg decoder opened on the bytes
// reads to its end.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "plat/media/AudioBuffer.h"
#include "plat/media/vorbis/VorbisFile.h"
#include "plat/utils/Bytes.h"
#include "plat/utils/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using plat::media::AudioBuffer;
    plat::utils::Log::throwErrors = false;
    plat::utils::Log::level = plat::utils::LogLevel::NONE;
    auto bytes = plat::utils::Bytes::alloc(static_cast<std::int32_t>(size));
    if (size > 0) std::memcpy(bytes->getData(), data, size);

    AudioBuffer::getCodec_(bytes);
    if (auto buffer = AudioBuffer::fromBytes(bytes)) {
        bool layout = (buffer->channels == 1 || buffer->channels == 2) &&
                      (buffer->bitsPerSample == 8 || buffer->bitsPerSample == 16) && buffer->sampleRate > 0;
        int frame = buffer->channels * buffer->bitsPerSample / 8;
        if (!layout || buffer->data.get_length() % frame != 0) std::abort();
    }
    try {
        AudioBuffer::fromBase64(std::string("data:audio/ogg;base64,") + std::string(reinterpret_cast<const char*>(data), size));
    } catch (...) {
        // Text outside the Base64 alphabet is refused with an error; that is the documented answer.
    }
    if (auto file = plat::media::vorbis::VorbisFile::fromBytes(std::span<const std::uint8_t>(data, size))) {
        std::vector<std::uint8_t> chunk(4096);
        file->pcmTotal();
        for (int i = 0; i < 100000 && file->read(chunk) > 0; ++i) file->timeTell();
    }
    return 0;
}
