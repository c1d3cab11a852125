/*
 * Builds sounds from raw samples, encoded bytes, ready-made buffers and files, then checks the
 * buffer, length and events that result. Loads from bytes act on the sound in place and dispatch
 * before they return, so the tests read the outcome straight after the call. Loads by URL finish
 * later and need pumping. A Heard must be attached before the first load, or early events are
 * missed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "kite/KiteTest.h"
#include "kite/events/Event.h"
#include "kite/media/ID3Info.h"
#include "kite/media/Sound.h"
#include "kite/utils/ByteArrayData.h"
#include "plat/media/AudioBuffer.h"
#include "plat/media/AudioTestSupport.h"
#include "plat/media/vorbis/VorbisFile.h"
#include "plat/utils/Bytes.h"
#include "runtime/Function.h"

namespace kite::media {
namespace {

using SoundDataTest = KiteTest;

// Records the types of the events that a sound dispatches.
struct Heard {
    std::vector<std::string> types;
    // The listeners hold a pointer to this object, so it must stay where it is and outlive the
    // sound's dispatches.
    explicit Heard(Sound& sound) {
        for (const char* type : {"complete", "ioError"})
            sound.addFunctionListener_(rt::String(type), rt::Dynamic(rt::make<rt::Function>([this](rt::Args a) {
                types.push_back(a[0].as<events::Event>()->type.str());
                return rt::Dynamic();
            })));
    }
};

rt::Ref<utils::ByteArrayData> bytesOf(std::vector<uint8_t> v, int32_t position = 0) {
    auto data = rt::make<utils::ByteArrayData>(int32_t(v.size()));
    std::memcpy(data->getData(), v.data(), v.size());
    data->length = int32_t(v.size());
    data->position = position;
    return data;
}

rt::Ref<plat::media::AudioBuffer> pcmBuffer(int channels, int bits, int rate, int32_t byteLength) {
    auto buffer = rt::make<plat::media::AudioBuffer>();
    buffer->channels = channels;
    buffer->bitsPerSample = bits;
    buffer->sampleRate = rate;
    // The view stays tiny and only its byteLength is changed, so a 600000000-byte sound costs no
    // such memory. Nothing may read samples from the result.
    buffer->data = plat::utils::UInt8Array(rt::make<plat::utils::ArrayBufferView>(1, 4));
    buffer->data->byteLength = byteLength;  // only the count is read
    return buffer;
}

TEST_F(SoundDataTest, LengthsInWholeMilliseconds) {
    EXPECT_EQ(Sound::fromAudioBuffer(pcmBuffer(1, 16, 22050, 66150))->get_length(), 1500);
    // At 4 bytes a frame this is 150000000 frames, or 3125 seconds. Frames times 1000 does not fit
    // 32 bits, so such a product needs a wider type.
    EXPECT_EQ(Sound::fromAudioBuffer(pcmBuffer(2, 16, 48000, 600000000))->get_length(), 3125000);
    EXPECT_EQ(Sound::fromAudioBuffer(pcmBuffer(2, 16, 44100, 176400))->get_length(), 1000);
    EXPECT_EQ(Sound::fromAudioBuffer(nullptr)->get_length(), 0);

    plat::tests::TempDir dir;
    auto frames = plat::tests::sineFrames(1, 22050, 1.3, 440);
    plat::tests::writeFile(dir.path / "a.ogg", plat::tests::encodeOgg(1, 22050, frames));
    auto vorbis = plat::media::vorbis::VorbisFile::fromFile(rt::String((dir.path / "a.ogg").string()));
    ASSERT_TRUE(vorbis);
    auto streamed = Sound::fromAudioBuffer(plat::media::AudioBuffer::fromVorbisFile(vorbis));
    EXPECT_EQ(streamed->get_length(), int32_t(double(vorbis->pcmTotal()) / 22050 * 1000));
}

TEST_F(SoundDataTest, PcmAndCompressedBytes) {
    std::vector<uint8_t> twenty(20);
    for (int i = 0; i < 20; ++i) twenty[size_t(i)] = uint8_t(i);
    auto sound = rt::make<Sound>();
    Heard heard(*sound);
    // Three mono 16-bit samples are 6 bytes, taken from position 4 on, and the rate loses its
    // fraction. Each byte holds its own index, so the copy must read 4 to 9.
    sound->loadPCMFromByteArray(bytesOf(twenty, 4), 3, rt::String("short"), false, 22050.9);
    ASSERT_TRUE(sound->buffer_);
    auto kept = sound->buffer_;
    EXPECT_EQ(kept->sampleRate, 22050);
    EXPECT_EQ(kept->channels, 1);
    EXPECT_EQ(kept->bitsPerSample, 16);
    ASSERT_EQ(kept->data->byteLength, 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(kept->data.get(i), 4 + i);

    // Counts past the bytes after the position, or negative, keep the buffer.
    struct Case { int32_t count; const char* format; bool stereo; };
    // 16 bytes remain after position 4. Ten mono shorts need 20 and fail. Three stereo samples
    // fail because a null format counts as float, 3 * 2 * 4 = 24 bytes; as shorts they would need
    // 12 and fit.
    for (Case c : {Case{10, "short", false}, Case{-1, "short", false}, Case{3, nullptr, true}}) {
        sound->loadPCMFromByteArray(bytesOf(twenty, 4), c.count, c.format ? rt::String(c.format) : rt::String(), c.stereo);
        EXPECT_EQ(sound->buffer_, kept) << c.count;
    }
    sound->loadPCMFromByteArray(nullptr, 1);
    // A count of 0, or one past the 20 bytes there are, leaves the buffer alone. A fitting count
    // whose bytes cannot be decoded clears it.
    sound->loadCompressedDataFromByteArray(bytesOf(twenty), 0);
    sound->loadCompressedDataFromByteArray(bytesOf(twenty), 21);
    EXPECT_EQ(sound->buffer_, kept);
    sound->loadCompressedDataFromByteArray(bytesOf(twenty), 20);  // not a sound
    EXPECT_FALSE(sound->buffer_);
    EXPECT_EQ(heard.types, (std::vector<std::string>{"complete", "ioError", "ioError", "ioError", "ioError", "ioError",
                                                     "ioError", "ioError"}));

    // A float sample at position 8 of a stereo pair becomes 16 bits.
    std::vector<uint8_t> floats(16);
    float pair[2] = {0.5f, -1.5f};
    std::memcpy(floats.data() + 8, pair, 8);
    sound->loadPCMFromByteArray(bytesOf(floats, 8), 1);
    ASSERT_TRUE(sound->buffer_);
    ASSERT_EQ(sound->buffer_->data->byteLength, 4);
    int16_t samples[2];
    for (int i = 0; i < 4; ++i) reinterpret_cast<uint8_t*>(samples)[i] = uint8_t(sound->buffer_->data.get(i));
    // The values fit a clamp to -1..1 and a scale of 32767 with rounding: 0.5 gives 16383.5 and so
    // 16384, while -1.5 becomes -32767.
    EXPECT_EQ(samples[0], 16384);
    EXPECT_EQ(samples[1], -32767);

    auto wav = plat::tests::encodeSndfile(0x010000 | 0x0002, 1, 8000, plat::tests::sineFrames(1, 8000, 0.5, 200));
    // Three stray bytes in front make the decode depend on the position; the count is then the
    // size without them.
    wav.insert(wav.begin(), {9, 9, 9});
    auto wavBytes = bytesOf(wav, 3);
    sound->loadCompressedDataFromByteArray(wavBytes, int32_t(wav.size() - 3));
    ASSERT_TRUE(sound->buffer_);
    EXPECT_EQ(sound->get_length(), 500);
    EXPECT_EQ(heard.types.back(), "complete");
}

TEST_F(SoundDataTest, LoadsReportOnTheSound) {
    plat::tests::TempDir dir;
    plat::tests::writeFile(dir.path / "t.wav",
                           plat::tests::encodeSndfile(0x010000 | 0x0002, 1, 8000, plat::tests::sineFrames(1, 8000, 0.25, 200)));
    auto sound = rt::make<Sound>();
    Heard heard(*sound);
    // The two loads may finish in either order, which is why the events are sorted before the
    // comparison.
    sound->load(rt::make<net::URLRequest>(rt::String((dir.path / "missing.wav").string())));
    sound->load(rt::make<net::URLRequest>(rt::String((dir.path / "t.wav").string())));
    ASSERT_TRUE(plat::tests::pumpUntil([&] { return heard.types.size() == 2; }));
    std::sort(heard.types.begin(), heard.types.end());
    EXPECT_EQ(heard.types, (std::vector<std::string>{"complete", "ioError"}));
    EXPECT_EQ(sound->get_length(), 250);
    EXPECT_EQ(sound->url, rt::String((dir.path / "t.wav").string()));

    auto fromFile = Sound::fromFile(rt::String((dir.path / "missing.wav").string()));
    ASSERT_TRUE(fromFile);
    EXPECT_FALSE(fromFile->buffer_);
    EXPECT_NE(sound->get_id3().get(), sound->get_id3().get());
    EXPECT_TRUE(sound->get_id3()->songName.isNull());
}

}  // namespace
}  // namespace kite::media
