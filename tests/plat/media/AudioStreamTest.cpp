#include "plat/media/AudioSource.h"

#include "AudioTestSupport.h"
#include "plat/media/_internal/NativeAudioSource.h"
#include "plat/app/Timer.h"
#include "plat/media/AudioManager.h"

#include <AL/al.h>
#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <cstdlib>
#include <fstream>

namespace {

using plat::media::AudioBuffer;
using plat::media::AudioManager;
using plat::media::AudioSource;
using plat::media::vorbis::VorbisFile;

class AudioStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (plat::tests::waveOutput().empty()) GTEST_SKIP() << "OpenAL was configured before this test";
        AudioManager::init();
    }
    void TearDown() override {
        AudioManager::shutdown();
        plat::app::Timer::sRunningTimers.clear();
    }

    static rt::Ref<AudioBuffer> streamed(double seconds) {
        std::vector<std::uint8_t> ogg = plat::tests::encodeOgg(2, 44100, plat::tests::sineFrames(2, 44100, seconds, 440));
        return AudioBuffer::fromVorbisFile(VorbisFile::fromBytes(ogg));
    }
};

// The Ogg file with its last page claiming `granule` as the stream's end position (checksum redone):
// a small file that a decoder reports as a long sound.
std::vector<std::uint8_t> withFinalGranule(std::vector<std::uint8_t> ogg, std::int64_t granule) {
    std::size_t last = 0;
    for (std::size_t at = 0; at + 27 <= ogg.size();) {
        std::size_t header = 27 + ogg[at + 26], body = 0;
        for (std::size_t i = 0; i < ogg[at + 26]; ++i) body += ogg[at + 27 + i];
        last = at;
        at += header + body;
    }
    for (std::size_t i = 0; i < 8; ++i) ogg[last + 6 + i] = static_cast<std::uint8_t>(granule >> (8 * i));
    std::size_t header = 27 + ogg[last + 26];
    ogg_page page{ogg.data() + last, static_cast<long>(header), ogg.data() + last + header,
                  static_cast<long>(ogg.size() - last - header)};
    ogg_page_checksum_set(&page);
    return ogg;
}

int runningTimers() {
    int n = 0;
    for (auto& t : plat::app::Timer::sRunningTimers) n += t && t->mRunning ? 1 : 0;
    return n;
}

TEST_F(AudioStreamTest, RingIsFilledFromTheStartAndAfterASeek) {
    auto buffer = streamed(10);
    ASSERT_TRUE(buffer);
    auto source = rt::make<AudioSource>(buffer);
    auto& b = *source->backend_;
    EXPECT_TRUE(b.stream);
    EXPECT_EQ(b.dataLength, 1764000);
    EXPECT_EQ(b.samples, 441000);
    EXPECT_EQ(b.format, AL_FORMAT_STEREO16);
    ASSERT_EQ(b.buffers.size(), 3u);

    source->play();
    ALint queued = 0;
    alGetSourcei(b.handle, AL_BUFFERS_QUEUED, &queued);
    EXPECT_EQ(queued, 3);
    for (unsigned name : b.buffers) {
        ALint size = 0;
        alGetBufferi(name, AL_SIZE, &size);
        EXPECT_EQ(size, 48000);
    }
    EXPECT_EQ(b.bufferTimeBlocks.front(), 0.0);
    EXPECT_EQ(b.vorbisFile->pcmTell(), 3 * 12000);

    source->set_currentTime(5000);
    EXPECT_DOUBLE_EQ(b.bufferTimeBlocks.front(), 5.0);
    alGetSourcei(b.handle, AL_BUFFERS_QUEUED, &queued);
    EXPECT_EQ(queued, 3);
    EXPECT_EQ(b.vorbisFile->pcmTell(), 5 * 44100 + 3 * 12000);
    ALint state = 0;
    alGetSourcei(b.handle, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PLAYING);
    EXPECT_GE(source->get_currentTime(), 5000);

    // A second play of the same buffer reads its own decoder.
    auto other = rt::make<AudioSource>(buffer);
    other->play();
    EXPECT_EQ(other->backend_->vorbisFile->pcmTell(), 3 * 12000);
    EXPECT_EQ(b.vorbisFile->pcmTell(), 5 * 44100 + 3 * 12000);

    // Pause then play: one refill timer and one completion timer per source.
    source->pause();
    source->play();
    EXPECT_EQ(runningTimers(), 4);
    source->dispose();
    other->dispose();
    EXPECT_EQ(runningTimers(), 0);
}

TEST_F(AudioStreamTest, ThirtyMinutesKeepTheirByteAndSampleCounts) {
    // 30 minutes of stereo 16-bit 44100 Hz: 317,520,000 bytes, past what 32-bit products hold.
    // Audio over more than one page, so the first page still gives the stream's start.
    std::vector<std::uint8_t> ogg = plat::tests::encodeOgg(2, 44100, plat::tests::sineFrames(2, 44100, 4.0, 440));
    auto file = VorbisFile::fromBytes(withFinalGranule(ogg, 79380000));
    ASSERT_TRUE(file);
    ASSERT_EQ(file->pcmTotal(), 79380000);
    auto source = rt::make<AudioSource>(AudioBuffer::fromVorbisFile(file));
    EXPECT_EQ(source->backend_->dataLength, 317520000);
    EXPECT_EQ(source->backend_->samples, 79380000);
    EXPECT_EQ(source->get_length(), 1800000);
    source->dispose();
}

TEST_F(AudioStreamTest, PlaysToTheEndOfTheDecoder) {
    auto buffer = streamed(0.6);
    ASSERT_TRUE(buffer);
    auto source = rt::make<AudioSource>(buffer);
    int done = 0;
    source->onComplete->add([&done] { ++done; });
    auto& b = *source->backend_;
    std::int64_t total = b.vorbisFile->pcmTotal();
    EXPECT_EQ(b.dataLength, total * 4);
    source->play();
    ASSERT_TRUE(plat::tests::pumpUntil([&] { return done > 0; }));
    // Filling stopped at the real end: every byte of the stream was read once, and no more.
    EXPECT_EQ(b.vorbisFile->pcmTell(), total);
    EXPECT_EQ(done, 1);
    source->dispose();
}

TEST(AudioManagerTest, OwnsOneContextAtATime) {
    if (plat::tests::waveOutput().empty()) GTEST_SKIP() << "OpenAL was configured before this test";
    using plat::media::AudioContext;
    AudioManager::init();
    auto first = AudioManager::context;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->type.view(), "openal");
    auto& al = *first->openal;
    auto* current = al.getCurrentContext();
    ASSERT_TRUE(current);
    AudioManager::init();
    EXPECT_EQ(AudioManager::context, first);
    EXPECT_EQ(al.getCurrentContext(), current);

    AudioManager::suspend();
    AudioManager::resume();
    EXPECT_EQ(al.getCurrentContext(), current);

    AudioManager::shutdown();
    EXPECT_FALSE(AudioManager::context);
    EXPECT_FALSE(al.getCurrentContext());
    AudioManager::init();
    EXPECT_TRUE(AudioManager::context->openal->getCurrentContext());
    AudioManager::shutdown();

    // A custom context is taken as it is: nothing opens, and shutdown only forgets it.
    auto custom = rt::make<AudioContext>(rt::String("custom"));
    EXPECT_FALSE(custom->openal);
    AudioManager::init(custom);
    EXPECT_EQ(AudioManager::context, custom);
    EXPECT_FALSE(al.getCurrentContext());
    AudioManager::suspend();
    AudioManager::resume();
    AudioManager::shutdown();
    EXPECT_FALSE(AudioManager::context);
}

}  // namespace

namespace {

// Runs in a process of its own under CTest; a process whose OpenAL was configured already skips it.
TEST(AudioManagerTest, NoDeviceWarnsOnceAndLeavesSourcesInert) {
    if (std::getenv("ALSOFT_CONF")) GTEST_SKIP() << "OpenAL was configured before this test";
    plat::tests::TempDir dir;
    std::filesystem::path conf = dir.path / "alsoft.conf";
    // The ALSA back end on a device that does not exist fails as on a machine without a sound card; alsa-lib's
    // own lines about it are kept quiet, so the warning is all that is printed.
    std::ofstream(conf) << "[general]\ndrivers=alsa\n[alsa]\ndevice=kite-no-such-device\n";
    setenv("ALSOFT_CONF", conf.c_str(), 1);

    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    AudioManager::init();
    std::string err = ::testing::internal::GetCapturedStderr();
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("WARNING: Could not open the default audio device: playing without sound"), std::string::npos)
        << out;
    EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << err;
    EXPECT_EQ(out.find("Could not open", out.find("Could not open") + 1), std::string::npos) << out;
    ASSERT_TRUE(AudioManager::context);

    auto source = rt::make<AudioSource>(plat::tests::toneBuffer(1, 8000, 0.05, 440));
    EXPECT_EQ(source->backend_->handle, 0u);
    source->play();
    source->set_gain(0.5);
    EXPECT_EQ(source->get_gain(), 1);
    AudioManager::suspend();
    AudioManager::resume();
    source->dispose();
    AudioManager::shutdown();
    EXPECT_FALSE(AudioManager::context);
}

}  // namespace
