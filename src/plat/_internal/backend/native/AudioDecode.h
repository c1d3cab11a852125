#pragma once

#include "plat/_internal/backend/native/Handle.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace plat::_internal::backend::native {

// Interleaved PCM in a layout OpenAL plays as is: 8-bit samples unsigned, 16-bit samples signed
// little-endian, one or two channels.
struct DecodedAudio {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    std::vector<std::uint8_t> data;
};

// Decodes a whole encoded sound: Ogg Vorbis through libvorbisfile; WAV, FLAC, Ogg FLAC and MP3 through
// libsndfile. 8-bit integer sources stay 8-bit; wider integer samples become 16-bit, and float samples
// (float and double WAV, MP3) map full scale 1 to 16 bits, rounded and clipped. Nothing for data that does
// not decode, another Ogg codec, more than two channels, a zero rate, or a result past 2^31 - 1 bytes;
// plat_get_error() then says why; it is "" after a load that succeeded.
std::optional<DecodedAudio> plat_audio_load_bytes(std::span<const std::uint8_t> bytes);
std::optional<DecodedAudio> plat_audio_load_file(const std::string& path);

// An open Ogg Vorbis decoder, reading a file or a private copy of bytes.
struct VorbisStream;
struct VorbisStreamRelease {
    void operator()(VorbisStream* stream) const noexcept;
};
using VorbisStreamHandle = Handle<VorbisStream*, VorbisStreamRelease>;

struct VorbisStreamInfo {
    int channels = 0;
    long rate = 0;
};

VorbisStreamHandle plat_vorbis_file_open_bytes(std::shared_ptr<const std::vector<std::uint8_t>> bytes);
VorbisStreamHandle plat_vorbis_file_open_file(const std::string& path);
// Of the given logical bitstream, -1 for the current one; channels 0 when there is none.
VorbisStreamInfo plat_vorbis_file_info(VorbisStream* stream, int bitstream);
// Sample frames of the bitstream (-1: all of them); negative on error.
std::int64_t plat_vorbis_file_pcm_total(VorbisStream* stream, int bitstream);
std::int64_t plat_vorbis_file_pcm_tell(VorbisStream* stream);
double plat_vorbis_file_time_tell(VorbisStream* stream);
int plat_vorbis_file_time_seek(VorbisStream* stream, double seconds);
// Reads decoded samples into `target`; the number of bytes written, 0 at the end, negative on an error.
long plat_vorbis_file_read(VorbisStream* stream, std::span<std::uint8_t> target, bool bigEndian, int wordSize,
                           bool isSigned);

}  // namespace plat::_internal::backend::native
