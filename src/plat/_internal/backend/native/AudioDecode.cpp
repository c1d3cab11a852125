#include "plat/_internal/backend/native/AudioDecode.h"

#include "plat/_internal/backend/native/PosixFile.h"

#include <sndfile.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace plat::_internal::backend::native {

namespace {

constexpr std::size_t kMaxBytes = static_cast<std::size_t>(INT32_MAX);

// A read position over bytes, shared by the vorbisfile and libsndfile callbacks.
struct MemoryReader {
    std::span<const std::uint8_t> bytes;
    std::size_t pos = 0;

    std::size_t read(void* out, std::size_t count) {
        std::size_t n = std::min(count, bytes.size() - pos);
        if (n > 0) std::memcpy(out, bytes.data() + pos, n);
        pos += n;
        return n;
    }
    // A position outside [0, size] is refused and leaves the reader where it was.
    bool seek(std::int64_t offset, int whence) {
        std::int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<std::int64_t>(pos)
                                                                        : static_cast<std::int64_t>(bytes.size());
        if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return false;
        std::int64_t target = base + offset;
        if (target < 0 || target > static_cast<std::int64_t>(bytes.size())) return false;
        pos = static_cast<std::size_t>(target);
        return true;
    }
};

std::size_t ovRead(void* ptr, std::size_t size, std::size_t count, void* source) {
    if (size == 0) return 0;
    return static_cast<MemoryReader*>(source)->read(ptr, size * count) / size;
}
int ovSeek(void* source, ogg_int64_t offset, int whence) {
    return static_cast<MemoryReader*>(source)->seek(offset, whence) ? 0 : -1;
}
long ovTell(void* source) { return static_cast<long>(static_cast<MemoryReader*>(source)->pos); }

sf_count_t sfLength(void* source) { return static_cast<sf_count_t>(static_cast<MemoryReader*>(source)->bytes.size()); }
sf_count_t sfSeek(sf_count_t offset, int whence, void* source) {
    auto* reader = static_cast<MemoryReader*>(source);
    if (!reader->seek(offset, whence)) return -1;
    return static_cast<sf_count_t>(reader->pos);
}
sf_count_t sfRead(void* ptr, sf_count_t count, void* source) {
    if (count <= 0) return 0;
    return static_cast<sf_count_t>(static_cast<MemoryReader*>(source)->read(ptr, static_cast<std::size_t>(count)));
}
sf_count_t sfWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t sfTell(void* source) { return static_cast<sf_count_t>(static_cast<MemoryReader*>(source)->pos); }

// Reads the whole of an open decoder as 16-bit little-endian samples.
std::optional<DecodedAudio> decodeVorbis(OggVorbis_File& vf) {
    vorbis_info* info = ov_info(&vf, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0 || info->rate > INT_MAX) return {};
    DecodedAudio out{info->channels, static_cast<int>(info->rate), 16, {}};
    std::uint8_t chunk[4096];
    int bitstream = 0;
    for (;;) {
        long n = ov_read(&vf, reinterpret_cast<char*>(chunk), sizeof chunk, 0, 2, 1, &bitstream);
        if (n == OV_HOLE) continue;  // a gap in the data: decoding goes on after it
        if (n <= 0) {
            if (n < 0) return {};
            break;
        }
        // Chained streams may change their layout; only one layout fits one buffer.
        vorbis_info* now = ov_info(&vf, -1);
        if (!now || now->channels != out.channels || now->rate != out.sampleRate) return {};
        if (out.data.size() + static_cast<std::size_t>(n) > kMaxBytes) return {};
        out.data.insert(out.data.end(), chunk, chunk + n);
    }
    return out;
}

std::optional<DecodedAudio> decodeVorbisBytes(std::span<const std::uint8_t> bytes) {
    MemoryReader reader{bytes};
    ov_callbacks callbacks{ovRead, ovSeek, nullptr, ovTell};
    OggVorbis_File vf;
    if (ov_open_callbacks(&reader, &vf, nullptr, 0, callbacks) != 0) return {};
    std::optional<DecodedAudio> out = decodeVorbis(vf);
    ov_clear(&vf);
    return out;
}

bool isEightBit(int format) {
    int sub = format & SF_FORMAT_SUBMASK;
    return sub == SF_FORMAT_PCM_U8 || sub == SF_FORMAT_PCM_S8;
}

std::optional<DecodedAudio> decodeSndfile(std::span<const std::uint8_t> bytes) {
    MemoryReader reader{bytes};
    SF_VIRTUAL_IO io{sfLength, sfSeek, sfRead, sfWrite, sfTell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &reader);
    if (!file) return {};
    std::optional<DecodedAudio> result;
    if (info.channels >= 1 && info.channels <= 2 && info.samplerate > 0) {
        DecodedAudio out{info.channels, info.samplerate, isEightBit(info.format) ? 8 : 16, {}};
        // Float sources are scaled to full range and clipped rather than wrapped.
        sf_command(file, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
        std::int16_t chunk[4096];
        const sf_count_t frames = static_cast<sf_count_t>(std::size(chunk)) / info.channels;
        bool ok = true;
        for (;;) {
            sf_count_t got = sf_readf_short(file, chunk, frames);
            if (got <= 0) break;
            std::size_t count = static_cast<std::size_t>(got) * static_cast<std::size_t>(info.channels);
            std::size_t add = count * static_cast<std::size_t>(out.bitsPerSample / 8);
            if (out.data.size() + add > kMaxBytes) {
                ok = false;
                break;
            }
            for (std::size_t i = 0; i < count; ++i) {
                auto s = static_cast<std::uint16_t>(chunk[i]);
                if (out.bitsPerSample == 8) {
                    out.data.push_back(static_cast<std::uint8_t>((s >> 8) ^ 0x80));
                } else {
                    out.data.push_back(static_cast<std::uint8_t>(s & 0xFF));
                    out.data.push_back(static_cast<std::uint8_t>(s >> 8));
                }
            }
        }
        if (ok && sf_error(file) == SF_ERR_NO_ERROR) result = std::move(out);
    }
    sf_close(file);
    return result;
}

}  // namespace

std::optional<DecodedAudio> plat_audio_load_bytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) return decodeVorbisBytes(bytes);
    return decodeSndfile(bytes);
}

std::optional<DecodedAudio> plat_audio_load_file(const std::string& path) {
    auto bytes = plat_file_read_all(path);
    if (!bytes) return {};
    return plat_audio_load_bytes(*bytes);
}

struct VorbisStream {
    OggVorbis_File vf;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    MemoryReader reader;
};

void VorbisStreamRelease::operator()(VorbisStream* stream) const noexcept {
    ov_clear(&stream->vf);  // closes the file through the callbacks' close function
    delete stream;
}

VorbisStreamHandle plat_vorbis_file_open_bytes(std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
    if (!bytes) return {};
    auto* stream = new VorbisStream{};
    stream->bytes = std::move(bytes);
    stream->reader.bytes = *stream->bytes;
    ov_callbacks callbacks{ovRead, ovSeek, nullptr, ovTell};
    if (ov_open_callbacks(&stream->reader, &stream->vf, nullptr, 0, callbacks) != 0) {
        delete stream;
        return {};
    }
    return VorbisStreamHandle(stream);
}

VorbisStreamHandle plat_vorbis_file_open_file(const std::string& path) {
    auto bytes = plat_file_read_all(path);
    if (!bytes) return {};
    return plat_vorbis_file_open_bytes(std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes)));
}

VorbisStreamInfo plat_vorbis_file_info(VorbisStream* stream, int bitstream) {
    if (!stream) return {};
    vorbis_info* info = ov_info(&stream->vf, bitstream);
    if (!info) return {};
    return {info->channels, info->rate};
}

std::int64_t plat_vorbis_file_pcm_total(VorbisStream* stream, int bitstream) {
    return stream ? ov_pcm_total(&stream->vf, bitstream) : -1;
}
std::int64_t plat_vorbis_file_pcm_tell(VorbisStream* stream) { return stream ? ov_pcm_tell(&stream->vf) : -1; }
double plat_vorbis_file_time_tell(VorbisStream* stream) { return stream ? ov_time_tell(&stream->vf) : 0; }
int plat_vorbis_file_time_seek(VorbisStream* stream, double seconds) {
    return stream ? ov_time_seek(&stream->vf, seconds) : -1;
}

long plat_vorbis_file_read(VorbisStream* stream, std::span<std::uint8_t> target, bool bigEndian, int wordSize,
                           bool isSigned) {
    if (!stream || target.empty()) return 0;
    int len = static_cast<int>(std::min<std::size_t>(target.size(), INT_MAX));
    int bitstream = 0;
    long n;
    do {
        n = ov_read(&stream->vf, reinterpret_cast<char*>(target.data()), len, bigEndian ? 1 : 0, wordSize,
                    isSigned ? 1 : 0, &bitstream);
    } while (n == OV_HOLE);
    return n;
}

}  // namespace plat::_internal::backend::native
