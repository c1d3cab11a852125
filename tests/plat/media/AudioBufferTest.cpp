/*
 * Feeds encoded sound into AudioBuffer's static factories and checks the fields of what comes
 * back. The bytes are mostly made on the spot by the encoders in TestSounds, then wrapped by the
 * helpers below into the Bytes objects that the factories take. Two kinds of result appear: a
 * decoded buffer, which holds its samples in `data` and has a null source, and a streamed one,
 * which has no `data` and keeps a VorbisFile as its source. Failure also has two forms here:
 * getCodec_ throws on an unknown format, while the factories return null. None of these tests
 * opens an audio device.
 */
#include "plat/media/AudioBuffer.h"

#include "TestSounds.h"
#include "plat/_internal/format/Base64.h"
#include "plat/app/Future.h"
#include "plat/media/vorbis/VorbisFile.h"
#include "plat/utils/Bytes.h"
#include "runtime/Thrown.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <vorbis/vorbisfile.h>

#include <cstring>

namespace {

using plat::media::AudioBuffer;
using plat::media::vorbis::VorbisFile;
using plat::utils::Bytes;
namespace fs = std::filesystem;

// Copies the vector into a new Bytes of the same length. The copy is skipped for an empty vector,
// whose data() may be null, which memcpy does not accept even for a size of zero.
rt::Ref<Bytes> bytesOf(const std::vector<std::uint8_t>& data) {
    auto bytes = Bytes::alloc(static_cast<std::int32_t>(data.size()));
    if (!data.empty()) std::memcpy(bytes->getData(), data.data(), data.size());
    return bytes;
}

// Takes ints so that a case can list values such as 255 without casts; each is cut to its low
// eight bits.
rt::Ref<Bytes> bytesOf(std::initializer_list<int> values) {
    std::vector<std::uint8_t> data;
    for (int v : values) data.push_back(static_cast<std::uint8_t>(v));
    return bytesOf(data);
}

rt::Ref<Bytes> textBytes(std::string_view text) {
    return bytesOf(std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Sample frames in the stream, counted once for all channels, or -1 if it does not open.
// Multiplied by a frame size, -1 stays negative and so cannot match a real data length.
std::int64_t pcmTotal(const std::vector<std::uint8_t>& ogg) {
    auto file = VorbisFile::fromBytes(ogg);
    return file ? file->pcmTotal() : -1;
}

TEST(AudioBufferTest, CodecIsReadFromTheFirstBytes) {
    struct Case {
        rt::Ref<Bytes> bytes;
        const char* codec;  // null: the unsupported-format error
    };
    // The AVI literal is split in two because A is a hex digit: unsplit, the escape before it
    // would run on and swallow the letter. W is not one, so the WAVE literal can stay whole.
    const Case cases[] = {
        {textBytes("OggS...."), "audio/ogg"},
        {textBytes("RIFF\x01\x02\x03\x04WAVE"), "audio/wav"},
        {textBytes("fLaC...."), "audio/flac"},
        {bytesOf({73, 68, 51, 4}), "audio/mp3"},
        {bytesOf({255, 251, 0, 0}), "audio/mp3"},
        {bytesOf({255, 250, 0, 0}), "audio/mp3"},
        {bytesOf({255, 243, 0, 0}), "audio/mp3"},
        {bytesOf({255, 252, 0, 0}), nullptr},
        {textBytes("RIFF\x01\x02\x03\x04" "AVI "), nullptr},
        {textBytes("RIFF\x01\x02\x03"), nullptr},  // "RIFF" under 12 bytes
        {textBytes("Ogg"), nullptr},
        {bytesOf({}), nullptr},
    };
    for (const Case& c : cases) {
        if (c.codec) {
            EXPECT_EQ(AudioBuffer::getCodec_(c.bytes).view(), c.codec);
        } else {
            // Reaching the line after the call means nothing was thrown. ADD_FAILURE records that
            // without leaving the test, so the remaining cases still run.
            try {
                AudioBuffer::getCodec_(c.bytes);
                ADD_FAILURE() << "no error for " << c.bytes->length << " bytes";
            } catch (const rt::Thrown& e) {
                EXPECT_STREQ(e.what(), "[plat.media.AudioBuffer] ERROR: Unsupported sound format");
            }
        }
    }
}

TEST(AudioBufferTest, DecodesOggWavAndFlac) {
    std::vector<std::uint8_t> ogg = plat::tests::encodeOgg(2, 44100, plat::tests::sineFrames(2, 44100, 1.0, 440));
    ASSERT_FALSE(ogg.empty());
    auto buffer = AudioBuffer::fromBytes(bytesOf(ogg));
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->channels, 2);
    EXPECT_EQ(buffer->sampleRate, 44100);
    EXPECT_EQ(buffer->bitsPerSample, 16);
    // A frame is 2 channels of 2 bytes, hence 4. The frame count comes from the decoder, so the
    // expected length does not depend on how the encoder treats the end of the sound.
    EXPECT_EQ(buffer->data.get_length(), pcmTotal(ogg) * 4);
    EXPECT_TRUE(buffer->get_src().isNull());

    // 8-bit WAV stays 8-bit, unsigned: silence reads 128.
    std::vector<float> silence(4410, 0.0f);
    auto wav8 = AudioBuffer::fromBytes(bytesOf(plat::tests::encodeSndfile(SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 22050, silence)));
    ASSERT_TRUE(wav8);
    EXPECT_EQ(wav8->bitsPerSample, 8);
    EXPECT_EQ(wav8->channels, 1);
    EXPECT_EQ(wav8->sampleRate, 22050);
    // One byte per mono sample, so 4410 samples fill indexes 0 to 4409. The length is asserted
    // first because the reads below rely on it.
    ASSERT_EQ(wav8->data.get_length(), 4410);
    EXPECT_EQ(wav8->data.get(0), 128);
    EXPECT_EQ(wav8->data.get(4409), 128);

    // 24-bit FLAC becomes 16-bit; a full-scale half sample keeps its value.
    std::vector<float> half(100, 0.5f);
    auto flac = AudioBuffer::fromBytes(bytesOf(plat::tests::encodeSndfile(SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1, 44100, half)));
    ASSERT_TRUE(flac);
    EXPECT_EQ(flac->bitsPerSample, 16);
    ASSERT_EQ(flac->data.get_length(), 200);
    // Samples are stored low byte first; the cast to 16 bits restores the sign. 0.5 of full scale
    // is 0.5 * 32768 = 16384, and the margin of 2 allows for rounding in the conversions.
    EXPECT_NEAR(static_cast<std::int16_t>(flac->data.get(0) | flac->data.get(1) << 8), 16384, 2);

    // Six channels have no OpenAL format.
    std::vector<float> six(600, 0.25f);
    // 600 values make 100 frames of six channels, so the null comes from the channel count and not
    // from a broken file.
    EXPECT_FALSE(AudioBuffer::fromBytes(bytesOf(plat::tests::encodeSndfile(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 6, 44100, six))));
}

TEST(AudioBufferTest, NullsAndUndecodableInputGiveNull) {
    EXPECT_FALSE(AudioBuffer::fromBytes(nullptr));
    EXPECT_FALSE(AudioBuffer::fromFile(rt::String()));
    EXPECT_FALSE(AudioBuffer::fromBase64(rt::String()));
    EXPECT_FALSE(AudioBuffer::fromVorbisFile(nullptr));
    // Passes the signature check, since it starts with OggS, and fails only once decoding is
    // tried. The next line fails earlier, as it matches no signature.
    EXPECT_FALSE(AudioBuffer::fromBytes(textBytes("OggS but not really")));
    EXPECT_FALSE(AudioBuffer::fromBytes(textBytes("plain text")));
    EXPECT_FALSE(AudioBuffer::fromFiles({}));
}

TEST(AudioBufferTest, Base64DecodesOnlyWhatFollowsTheLastComma) {
    std::vector<std::uint8_t> ogg = plat::tests::encodeOgg(1, 22050, plat::tests::sineFrames(1, 22050, 0.2, 440));
    std::string payload(plat::_internal::format::Base64::encode(*bytesOf(ogg)).view());
    auto buffer = AudioBuffer::fromBase64(rt::String("data:audio/ogg;base64," + payload));
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->channels, 1);
    EXPECT_EQ(buffer->sampleRate, 22050);
    // The prefix need not be a valid data URL. A comma is not in the Base64 alphabet, so the last
    // one always marks where the payload starts.
    EXPECT_TRUE(AudioBuffer::fromBase64(rt::String("a,b,c," + payload)));
}

TEST(AudioBufferTest, FromFilesReturnsTheFirstThatDecodes) {
    plat::tests::TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    fs::path bad = dir.path / "bad.ogg", good = dir.path / "good.wav", missing = dir.path / "missing.ogg";
    plat::tests::writeFile(bad, {'n', 'o', 'p', 'e'});
    plat::tests::writeFile(good, plat::tests::encodeSndfile(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 8000,
                                                             plat::tests::sineFrames(2, 8000, 0.1, 440)));
    // The null name and the undecodable file are passed over without ending the search. Only
    // good.wav has a rate of 8000, which identifies it below.
    auto buffer = AudioBuffer::fromFiles({rt::String(), rt::String(bad.string()), rt::String(good.string()),
                                          rt::String(missing.string())});
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->sampleRate, 8000);
    // 0.1 s at 8000 Hz is 800 frames, each 4 bytes in 16-bit stereo.
    EXPECT_EQ(buffer->data.get_length(), 800 * 4);
    EXPECT_FALSE(AudioBuffer::fromFile(rt::String(missing.string())));

    // The same search through a Future, whose result is a Dynamic and has to be cast back to
    // AudioBuffer.
    auto future = AudioBuffer::loadFromFiles({rt::String(bad.string()), rt::String(good.string())});
    rt::Dynamic value = future->result(10000);
    auto loaded = value.as<AudioBuffer>();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->sampleRate, 8000);
}

TEST(AudioBufferTest, VorbisFileGivesAStreamedBuffer) {
    std::vector<std::uint8_t> ogg = plat::tests::encodeOgg(2, 44100, plat::tests::sineFrames(2, 44100, 0.5, 440));
    auto file = VorbisFile::fromBytes(ogg);
    ASSERT_TRUE(file);
    auto buffer = AudioBuffer::fromVorbisFile(file);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->channels, 2);
    EXPECT_EQ(buffer->sampleRate, 44100);
    EXPECT_EQ(buffer->bitsPerSample, 16);
    EXPECT_FALSE(buffer->data);
    // The buffer refers to the very decoder it was given, not to a second one opened on the same
    // data.
    EXPECT_EQ(buffer->get_src().as<VorbisFile>(), file);
    // Only a decoder is stored as the source.
    EXPECT_TRUE(buffer->set_src(rt::Dynamic(rt::make<AudioBuffer>())).isNull());
    // The rejected value also replaced the decoder set earlier: assigning another type clears the
    // source instead of leaving it as it was.
    EXPECT_FALSE(buffer->srcVorbisFile_);
    EXPECT_FALSE(VorbisFile::fromBytes(std::vector<std::uint8_t>{'O', 'g', 'g', 'S'}));
}

}  // namespace
