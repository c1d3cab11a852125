#pragma once
// An open Ogg Vorbis decoder over a file or over bytes; positions are 64-bit sample frames. Each instance
// owns its decoder, so two instances over one source read independently.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "plat/_internal/backend/native/AudioDecode.h"
#include "runtime/Object.h"
#include "runtime/String.h"


namespace plat::media::vorbis {

struct VorbisInfo {
    std::int32_t channels = 0;
    std::int32_t rate = 0;
};

class VorbisFile : public rt::Object {
public:
    VorbisFile() = default;

    // Null when the file or the bytes do not open as Ogg Vorbis.
    static rt::Ref<VorbisFile> fromFile(const rt::String& path);
    static rt::Ref<VorbisFile> fromBytes(std::span<const std::uint8_t> bytes);

    // A second decoder over the same file or bytes, at its start; null when it does not open.
    rt::Ref<VorbisFile> reopen() const;

    VorbisInfo info(std::int32_t bitstream = -1) const;
    std::int64_t pcmTotal(std::int32_t bitstream = -1) const;
    std::int64_t pcmTell() const;
    double timeTell() const;
    std::int32_t timeSeek(double seconds);
    // Bytes written into target (at most its size); 0 at the end, negative on an error.
    std::int64_t read(std::span<std::uint8_t> target, bool bigEndian = false, std::int32_t wordSize = 2,
                      bool isSigned = true);

    static void registerClass();

private:
    plat::_internal::backend::native::VorbisStreamHandle stream_;
    rt::String path_;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
};

}  // namespace plat::media::vorbis
