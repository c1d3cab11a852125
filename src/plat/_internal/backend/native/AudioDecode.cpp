#include "plat/_internal/backend/native/AudioDecode.h"

#include "plat/_internal/backend/native/Error.h"
#include "plat/_internal/backend/native/PosixFile.h"

#include <ogg/ogg.h>
#include <sndfile.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

namespace plat::_internal::backend::native {

namespace {

constexpr std::size_t kMaxBytes = static_cast<std::size_t>(INT32_MAX);

// Keeps why the load gave nothing, for plat_get_error().
std::nullopt_t fail(std::string_view reason) {
    plat_set_error(reason);
    return std::nullopt;
}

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
    if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0 || info->rate > INT_MAX)
        return fail("Unsupported channel count or sample rate");
    DecodedAudio out{info->channels, static_cast<int>(info->rate), 16, {}};
    std::uint8_t chunk[4096];
    int bitstream = 0;
    for (;;) {
        long n = ov_read(&vf, reinterpret_cast<char*>(chunk), sizeof chunk, 0, 2, 1, &bitstream);
        if (n == OV_HOLE) continue;  // a gap in the data: decoding goes on after it
        if (n <= 0) {
            if (n < 0) return fail("Corrupt Vorbis data");
            break;
        }
        // Chained streams may change their layout; only one layout fits one buffer.
        vorbis_info* now = ov_info(&vf, -1);
        if (!now || now->channels != out.channels || now->rate != out.sampleRate)
            return fail("Chained Vorbis streams change their layout");
        if (out.data.size() + static_cast<std::size_t>(n) > kMaxBytes) return fail("Decoded sound too large");
        out.data.insert(out.data.end(), chunk, chunk + n);
    }
    return out;
}

std::optional<DecodedAudio> decodeVorbisBytes(std::span<const std::uint8_t> bytes) {
    MemoryReader reader{bytes};
    ov_callbacks callbacks{ovRead, ovSeek, nullptr, ovTell};
    OggVorbis_File vf;
    if (ov_open_callbacks(&reader, &vf, nullptr, 0, callbacks) != 0) return fail("Invalid Vorbis stream");
    std::optional<DecodedAudio> out = decodeVorbis(vf);
    ov_clear(&vf);
    return out;
}

bool isEightBit(int format) {
    int sub = format & SF_FORMAT_SUBMASK;
    return sub == SF_FORMAT_PCM_U8 || sub == SF_FORMAT_PCM_S8;
}

// Encodings whose decoder gives float samples: these are read as float and converted here, since
// libsndfile's own float-to-short paths either divide by the file's peak or let values past full scale
// wrap around.
bool isFloatCoded(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_FLOAT:
        case SF_FORMAT_DOUBLE:
        case SF_FORMAT_VORBIS:
        case SF_FORMAT_OPUS:
        case SF_FORMAT_MPEG_LAYER_I:
        case SF_FORMAT_MPEG_LAYER_II:
        case SF_FORMAT_MPEG_LAYER_III:
            return true;
        default:
            return false;
    }
}

// Full scale is 1: positive values scale by 32767 and negative ones by 32768, so that ±1 reach the ends
// of the 16-bit range; anything beyond is clipped.
std::int16_t floatToPcm16(float x) {
    if (std::isnan(x)) return 0;
    double scaled = std::round(x < 0 ? double{x} * 32768.0 : double{x} * 32767.0);
    return static_cast<std::int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}

// Reads up to `frames` frames as 16-bit samples; the frames read, 0 at the end or on an error.
sf_count_t readShorts(SNDFILE* file, bool floatCoded, std::int16_t* out, float* scratch, sf_count_t frames,
                      int channels) {
    if (!floatCoded) return sf_readf_short(file, out, frames);
    sf_count_t got = sf_readf_float(file, scratch, frames);
    for (sf_count_t i = 0; i < got * channels; ++i) out[i] = floatToPcm16(scratch[i]);
    return got;
}

std::optional<DecodedAudio> decodeSndfile(std::span<const std::uint8_t> bytes) {
    MemoryReader reader{bytes};
    SF_VIRTUAL_IO io{sfLength, sfSeek, sfRead, sfWrite, sfTell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &reader);
    if (!file) return fail(sf_strerror(nullptr));
    std::optional<DecodedAudio> result;
    if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0) {
        fail("Unsupported channel count or sample rate");
    } else {
        DecodedAudio out{info.channels, info.samplerate, isEightBit(info.format) ? 8 : 16, {}};
        const bool floatCoded = isFloatCoded(info.format);
        // Float samples come as they are stored, full scale 1, whatever the file's peak.
        sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
        std::int16_t chunk[4096];
        float scratch[std::size(chunk)];
        const sf_count_t frames = static_cast<sf_count_t>(std::size(chunk)) / info.channels;
        bool ok = true;
        for (;;) {
            sf_count_t got = readShorts(file, floatCoded, chunk, scratch, frames, info.channels);
            if (got <= 0) break;
            std::size_t count = static_cast<std::size_t>(got) * static_cast<std::size_t>(info.channels);
            std::size_t add = count * static_cast<std::size_t>(out.bitsPerSample / 8);
            if (out.data.size() + add > kMaxBytes) {
                ok = false;
                fail("Decoded sound too large");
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
        if (ok && sf_error(file) != SF_ERR_NO_ERROR) {
            ok = false;
            fail(sf_strerror(file));
        }
        if (ok) result = std::move(out);
    }
    sf_close(file);
    return result;
}

enum class OggCodec { Vorbis, Flac, Other };

// The codec of an Ogg stream, named by the start of the first packet of its first page; nothing when the
// bytes hold no such page. `name` gets a readable name of a codec that is not decoded here.
std::optional<OggCodec> oggCodec(std::span<const std::uint8_t> bytes, std::string& name) {
    // A page header: "OggS", version, flags, granule (8), serial (4), sequence (4), CRC (4), segment
    // count, then the lacing values; the packet data follows them.
    if (bytes.size() < 27 || bytes[4] != 0) return std::nullopt;
    const std::size_t segments = bytes[26];
    const std::size_t start = 27 + segments;
    if (bytes.size() < start) return std::nullopt;
    std::size_t length = 0;
    for (std::size_t i = 0; i < segments; ++i) {
        length += bytes[27 + i];
        if (bytes[27 + i] < 255) break;
    }
    const std::span<const std::uint8_t> packet = bytes.subspan(start, std::min(length, bytes.size() - start));
    auto startsWith = [&](std::string_view id) {
        return packet.size() >= id.size() && std::memcmp(packet.data(), id.data(), id.size()) == 0;
    };
    if (startsWith("\x01vorbis")) return OggCodec::Vorbis;
    if (startsWith("\x7f" "FLAC")) return OggCodec::Flac;
    static constexpr std::pair<std::string_view, std::string_view> kOthers[] = {
        {"OpusHead", "Opus"}, {"Speex   ", "Speex"}, {"\x80theora", "Theora"}};
    name = "unknown";
    for (const auto& [id, codecName] : kOthers)
        if (startsWith(id)) name = codecName;
    return OggCodec::Other;
}

// Pages in, packets out, for the first logical stream of an Ogg file.
struct OggPackets {
    std::span<const std::uint8_t> bytes;
    std::size_t fed = 0;
    ogg_sync_state sync;
    ogg_stream_state stream;
    bool started = false;
    bool ended = false;

    explicit OggPackets(std::span<const std::uint8_t> in) : bytes(in) { ogg_sync_init(&sync); }
    ~OggPackets() {
        ogg_sync_clear(&sync);
        if (started) ogg_stream_clear(&stream);
    }
    OggPackets(const OggPackets&) = delete;
    OggPackets& operator=(const OggPackets&) = delete;

    // 1 with a packet, 0 at the end of the stream or of the bytes, -1 on a damaged or missing page.
    int next(ogg_packet& packet) {
        for (;;) {
            if (started) {
                int got = ogg_stream_packetout(&stream, &packet);
                if (got != 0) return got;
            }
            if (ended) return 0;
            ogg_page page;
            int status = ogg_sync_pageout(&sync, &page);
            if (status < 0) return -1;
            if (status == 0) {
                if (fed == bytes.size()) return 0;
                std::size_t n = std::min<std::size_t>(bytes.size() - fed, 65536);
                char* into = ogg_sync_buffer(&sync, static_cast<long>(n));
                if (!into) return -1;
                std::memcpy(into, bytes.data() + fed, n);
                ogg_sync_wrote(&sync, static_cast<long>(n));
                fed += n;
                continue;
            }
            if (!started) {
                ogg_stream_init(&stream, ogg_page_serialno(&page));
                started = true;
            }
            // Pages of other streams multiplexed with it are skipped.
            if (ogg_page_serialno(&page) != stream.serialno) continue;
            if (ogg_stream_pagein(&stream, &page) != 0) return -1;
            ended = ogg_page_eos(&page) != 0;
        }
    }
};

// The native FLAC stream that an Ogg FLAC stream carries: "fLaC" and the metadata blocks from the header
// packets, then the audio frames, one a packet. libsndfile reads the native form, but not this
// version's Ogg form. The result is never longer than the input.
std::optional<std::vector<std::uint8_t>> unwrapOggFlac(std::span<const std::uint8_t> bytes) {
    OggPackets packets(bytes);
    std::vector<std::uint8_t> out;
    ogg_packet packet;
    // The first packet: "\x7f" "FLAC", the mapping's version 1.x, a count of header packets, then
    // "fLaC" and the STREAMINFO block (4 bytes of block header, 34 of data).
    if (packets.next(packet) != 1 || packet.bytes < 51 || std::memcmp(packet.packet, "\x7f" "FLAC", 5) != 0 ||
        std::memcmp(packet.packet + 9, "fLaC", 4) != 0)
        return fail("Invalid Ogg FLAC header");
    if (packet.packet[5] != 1) return fail("Unsupported Ogg FLAC mapping version");
    out.insert(out.end(), packet.packet + 9, packet.packet + packet.bytes);
    bool lastBlock = (packet.packet[13] & 0x80) != 0;
    int status;
    while ((status = packets.next(packet)) == 1) {
        if (!lastBlock) {
            if (packet.bytes < 4) return fail("Invalid Ogg FLAC header");
            lastBlock = (packet.packet[0] & 0x80) != 0;
        }
        out.insert(out.end(), packet.packet, packet.packet + packet.bytes);
    }
    if (status < 0) return fail("Corrupt Ogg page");
    if (!lastBlock) return fail("Invalid Ogg FLAC header");
    return out;
}

}  // namespace

std::optional<DecodedAudio> plat_audio_load_bytes(std::span<const std::uint8_t> bytes) {
    plat_clear_error();
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "OggS", 4) != 0) return decodeSndfile(bytes);
    // An Ogg stream goes to the decoder of the codec it carries.
    std::string name;
    std::optional<OggCodec> codec = oggCodec(bytes, name);
    if (!codec) return fail("Invalid Ogg stream");
    switch (*codec) {
        case OggCodec::Vorbis:
            return decodeVorbisBytes(bytes);
        case OggCodec::Flac: {
            std::optional<std::vector<std::uint8_t>> flac = unwrapOggFlac(bytes);
            return flac ? decodeSndfile(*flac) : std::nullopt;
        }
        case OggCodec::Other:
            break;
    }
    return fail("Unsupported Ogg codec: " + name);
}

std::optional<DecodedAudio> plat_audio_load_file(const std::string& path) {
    auto bytes = plat_file_read_all(path);
    if (!bytes) return fail("Cannot open file: " + path);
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
