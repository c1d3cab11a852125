#include "plat/_internal/backend/native/AudioDecode.h"
#include "plat/_internal/backend/native/Error.h"

#include "plat/media/TestSounds.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace plat::_internal::backend::native;

std::vector<std::int16_t> samplesOf(const DecodedAudio& audio) {
    std::vector<std::int16_t> out;
    for (std::size_t i = 0; i + 1 < audio.data.size(); i += 2)
        out.push_back(static_cast<std::int16_t>(audio.data[i] | audio.data[i + 1] << 8));
    return out;
}

// libsndfile's own float reading of a file, full scale 1: what its decoder produced before any conversion.
std::vector<float> floatsOf(const std::vector<std::uint8_t>& bytes) {
    std::vector<float> out;
    const plat::tests::TempDir dir;
    const auto path = dir.path / "sound";
    plat::tests::writeFile(path, bytes);
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return out;
    out.resize(static_cast<std::size_t>(info.frames * info.channels));
    out.resize(static_cast<std::size_t>(sf_readf_float(file, out.data(), info.frames) * info.channels));
    sf_close(file);
    return out;
}

TEST(AudioDecodeTest, FloatSamplesMapFullScaleOneWithoutNormalisingOrWrapping) {
    struct Case {
        int format;
        std::vector<float> in;
        std::vector<std::int16_t> out;
    };
    const Case cases[] = {
        // A quiet file stays quiet: 0.1 is 3277, not the file's peak raised to full scale.
        {SF_FORMAT_WAV | SF_FORMAT_FLOAT, {0.1f, -0.05f, 0.0f}, {3277, -1638, 0}},
        // Past full scale clips; values below it keep their level whatever the peak.
        {SF_FORMAT_WAV | SF_FORMAT_FLOAT, {1.7f, -1.7f, 0.5f, -1.0f, 1.0f, -0.5f}, {32767, -32768, 16384, -32768, 32767, -16384}},
        {SF_FORMAT_WAV | SF_FORMAT_DOUBLE, {0.25f, -2.0f, 3.0f}, {8192, -32768, 32767}},
        // 16-bit PCM (written by libsndfile as x × 32767) comes back exactly, not through float.
        {SF_FORMAT_WAV | SF_FORMAT_PCM_16, {1.0f, -1.0f, 0.1f}, {32767, -32767, 3277}},
    };
    for (const Case& c : cases) {
        auto decoded = plat_audio_load_bytes(plat::tests::encodeSndfile(c.format, 1, 44100, c.in));
        ASSERT_TRUE(decoded) << std::hex << c.format << ": " << plat_get_error();
        EXPECT_EQ(decoded->bitsPerSample, 16);
        EXPECT_EQ(samplesOf(*decoded), c.out) << std::hex << c.format;
    }
}

TEST(AudioDecodeTest, LoudMp3ClipsInsteadOfWrapping) {
    // A square wave near full scale: the encoder's ringing takes the decoded signal past 1.
    std::vector<float> square(44100);
    for (std::size_t i = 0; i < square.size(); ++i) square[i] = (i / 50) % 2 ? -0.95f : 0.95f;
    const auto mp3 = plat::tests::encodeSndfile(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1, 44100, square);
    ASSERT_FALSE(mp3.empty());
    const std::vector<float> reference = floatsOf(mp3);
    ASSERT_GT(*std::max_element(reference.begin(), reference.end()), 1.0f) << "the fixture never passes full scale";

    auto decoded = plat_audio_load_bytes(mp3);
    ASSERT_TRUE(decoded) << plat_get_error();
    const std::vector<std::int16_t> samples = samplesOf(*decoded);
    ASSERT_EQ(samples.size(), reference.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const float x = reference[i];
        const double expected = std::clamp(std::round(x < 0 ? x * 32768.0 : x * 32767.0), -32768.0, 32767.0);
        ASSERT_NEAR(samples[i], expected, 1) << "sample " << i << " of " << x;
    }
}

// An Ogg stream of one logical bitstream, each packet flushed to a page of its own; the last packet ends
// the stream at granule position `samples`.
std::vector<std::uint8_t> oggOf(std::vector<std::vector<std::uint8_t>> packets, std::int64_t samples) {
    std::vector<std::uint8_t> out;
    ogg_stream_state os;
    ogg_stream_init(&os, 7);
    for (std::size_t i = 0; i < packets.size(); ++i) {
        const bool last = i + 1 == packets.size();
        ogg_packet packet{packets[i].data(), static_cast<long>(packets[i].size()), i == 0, last, last ? samples : 0,
                          static_cast<ogg_int64_t>(i)};
        ogg_stream_packetin(&os, &packet);
        ogg_page page;
        while (ogg_stream_flush(&os, &page) != 0) {
            out.insert(out.end(), page.header, page.header + page.header_len);
            out.insert(out.end(), page.body, page.body + page.body_len);
        }
    }
    ogg_stream_clear(&os);
    return out;
}

// The Ogg FLAC form of a native FLAC file: the stream header and STREAMINFO in a first packet
// ("\x7f" "FLAC", mapping version 1.0, the count of further header packets, "fLaC", the block), each
// other metadata block in a packet of its own, comments first, then the audio frames.
std::vector<std::uint8_t> oggFlacOf(const std::vector<std::uint8_t>& flac, std::int64_t samples) {
    std::vector<std::vector<std::uint8_t>> packets;
    std::size_t pos = 4;
    for (bool last = false; !last && pos + 4 <= flac.size();) {
        last = flac[pos] & 0x80;
        const std::size_t length = flac[pos + 1] << 16 | flac[pos + 2] << 8 | flac[pos + 3];
        packets.emplace_back(flac.begin() + static_cast<std::ptrdiff_t>(pos),
                             flac.begin() + static_cast<std::ptrdiff_t>(pos + 4 + length));
        pos += 4 + length;
    }
    std::stable_partition(packets.begin() + 1, packets.end(), [](const auto& b) { return (b[0] & 0x7f) == 4; });
    const auto others = static_cast<std::uint8_t>(packets.size() - 1);
    std::vector<std::uint8_t> first = {0x7f, 'F', 'L', 'A', 'C', 1, 0, 0, others, 'f', 'L', 'a', 'C'};
    first.insert(first.end(), packets[0].begin(), packets[0].end());
    packets[0] = first;
    packets.emplace_back(flac.begin() + static_cast<std::ptrdiff_t>(pos), flac.end());
    return oggOf(std::move(packets), samples);
}

TEST(AudioDecodeTest, OggStreamsGoToTheDecoderOfTheirCodec) {
    const auto tone = plat::tests::sineFrames(2, 44100, 0.05, 440);
    const auto flac = plat::tests::encodeSndfile(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 44100, tone);
    auto plain = plat_audio_load_bytes(flac);
    ASSERT_TRUE(plain);
    auto ogg = plat_audio_load_bytes(oggFlacOf(flac, static_cast<std::int64_t>(tone.size() / 2)));
    ASSERT_TRUE(ogg) << plat_get_error();
    EXPECT_EQ(ogg->channels, 2);
    EXPECT_EQ(ogg->sampleRate, 44100);
    EXPECT_EQ(ogg->data, plain->data);
    EXPECT_EQ(plat_get_error(), "");
    // A damaged page is refused, not skipped over.
    auto damaged = oggFlacOf(flac, static_cast<std::int64_t>(tone.size() / 2));
    damaged[damaged.size() - 10] ^= 0x55;
    EXPECT_FALSE(plat_audio_load_bytes(damaged));
    EXPECT_EQ(plat_get_error(), "Corrupt Ogg page");

    auto vorbis = plat_audio_load_bytes(plat::tests::encodeOgg(1, 22050, plat::tests::sineFrames(1, 22050, 0.1, 440)));
    ASSERT_TRUE(vorbis);
    EXPECT_EQ(vorbis->sampleRate, 22050);

    // Any other codec is refused by name; a stream too short for a page is refused as invalid.
    struct Refused {
        std::vector<std::uint8_t> firstPacket;
        const char* error;
    };
    const Refused refused[] = {
        {{'O', 'p', 'u', 's', 'H', 'e', 'a', 'd', 1, 1, 0, 0}, "Unsupported Ogg codec: Opus"},
        {{0x80, 't', 'h', 'e', 'o', 'r', 'a'}, "Unsupported Ogg codec: Theora"},
        {{'?', '?'}, "Unsupported Ogg codec: unknown"},
    };
    for (const Refused& r : refused) {
        EXPECT_FALSE(plat_audio_load_bytes(oggOf({r.firstPacket}, 0)));
        EXPECT_EQ(plat_get_error(), r.error);
    }
    const std::string shortStream = "OggS but not really";
    EXPECT_FALSE(plat_audio_load_bytes({reinterpret_cast<const std::uint8_t*>(shortStream.data()), shortStream.size()}));
    EXPECT_EQ(plat_get_error(), "Invalid Ogg stream");
}

}  // namespace
