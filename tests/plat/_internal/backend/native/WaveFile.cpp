/*
 * Loads a whole WAVE file into memory and turns its first data chunk into floats. readWaveFile
 * checks the header, then walks the chunks: a fmt chunk goes to readFormat, which fills in the
 * format, and the data chunk goes to readSamples, which depends on that format and so must come
 * later. The byte helpers do no bounds checks; their callers compare sizes first.
 */
#include "WaveFile.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace plat::tests {

namespace {

constexpr std::uint16_t kTagPcm = 1;
constexpr std::uint16_t kTagFloat = 3;
constexpr std::uint16_t kTagExtensible = 0xFFFE;

using Bytes = std::vector<std::uint8_t>;

// Reads up to four bytes, lowest first, by starting from the last one: 44 AC 00 00 gives 0xAC44,
// or 44100.
std::uint32_t le(const Bytes& b, std::size_t at, int size) {
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = v << 8 | b[at + i];
    return v;
}

bool idAt(const Bytes& b, std::size_t at, const char* id) { return std::memcmp(b.data() + at, id, 4) == 0; }

// Fills the format fields of `audio` from a fmt chunk body; the extensible layout keeps the real tag in the
// first two bytes of its sub-format GUID.
bool readFormat(const Bytes& b, std::size_t at, std::size_t size, WaveAudio& audio, std::string& error) {
    if (size < 16) return (error = "fmt chunk too short", false);
    std::uint32_t tag = le(b, at, 2);
    if (tag == kTagExtensible) {
        if (size < 40) return (error = "extensible fmt chunk too short", false);
        tag = le(b, at + 24, 2);
    }
    audio.channels = static_cast<int>(le(b, at + 2, 2));
    // A rate too large for int turns negative here and is refused below.
    audio.rate = static_cast<int>(le(b, at + 4, 4));
    audio.bits = static_cast<int>(le(b, at + 14, 2));
    audio.isFloat = tag == kTagFloat;
    bool known = (tag == kTagPcm && audio.bits == 16) || (tag == kTagFloat && audio.bits == 32);
    if (!known || audio.channels <= 0 || audio.rate <= 0)
        return (error = "unsupported format tag " + std::to_string(tag) + ", " + std::to_string(audio.bits) +
                        " bits, " + std::to_string(audio.channels) + " channels",
                false);
    return true;
}

// Needs a format readFormat has accepted, since a step of zero would never end the loop. Leftover
// bytes are dropped: five bytes of 16-bit audio give two samples.
void readSamples(const Bytes& b, std::size_t at, std::size_t size, WaveAudio& audio) {
    std::size_t step = static_cast<std::size_t>(audio.bits / 8);
    for (std::size_t i = 0; i + step <= size; i += step) {
        std::uint32_t raw = le(b, at + i, static_cast<int>(step));
        if (audio.isFloat)
            audio.samples.push_back(std::bit_cast<float>(raw));
        else
            audio.samples.push_back(static_cast<std::int16_t>(raw) / 32768.f);
    }
}

}  // namespace

// A file that cannot be opened reads as empty and fails the header check.
std::optional<WaveAudio> readWaveFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || !idAt(b, 0, "RIFF") || !idAt(b, 8, "WAVE"))
        return (error = "not a RIFF/WAVE file", std::nullopt);
    WaveAudio audio;
    bool haveFormat = false;
    // Chunks follow one another, each padded to an even size; a size past the end means an unfinished file.
    for (std::size_t at = 12; at + 8 <= b.size();) {
        std::size_t size = le(b, at + 4, 4);
        std::size_t body = at + 8;
        // The loop condition keeps body within the file, so the subtraction cannot wrap.
        if (size > b.size() - body) return (error = "chunk runs past the end of the file", std::nullopt);
        if (idAt(b, at, "fmt ")) {
            if (!readFormat(b, body, size, audio, error)) return std::nullopt;
            haveFormat = true;
        } else if (idAt(b, at, "data")) {
            if (!haveFormat) return (error = "data chunk before fmt chunk", std::nullopt);
            readSamples(b, body, size, audio);
            return audio;
        }
        // An odd size skips one pad byte: a 5-byte body moves on by 6.
        at = body + size + (size & 1);
    }
    return (error = "no data chunk", std::nullopt);
}

}  // namespace plat::tests
