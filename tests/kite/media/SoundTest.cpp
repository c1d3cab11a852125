/*
 * Plays sounds on an OpenAL device that writes a wave file, and checks both the state of the
 * sources and the samples that were written. Playing a Sound gives a SoundChannel, which the
 * static SoundMixer lists and whose source takes its gain and position from the channel's
 * transform combined with the mixer's. Completion depends on timers, so tests either pump until it
 * arrives or pin the clock and run the timers by hand. The file can be read only once the device
 * is closed, so a test captures after its playback has ended.
 */
#include <AL/al.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "kite/KiteTest.h"
#include "kite/events/Event.h"
#include "kite/media/Sound.h"
#include "kite/media/SoundChannel.h"
#include "kite/media/SoundMixer.h"
#include "kite/media/SoundTransform.h"
#include "kite/utils/ByteArrayData.h"
#include "plat/_internal/backend/native/WaveFile.h"
#include "plat/app/Timer.h"
#include "plat/media/AudioManager.h"
#include "plat/media/AudioSource.h"
#include "plat/media/AudioTestSupport.h"
#include "plat/system/System.h"
#include "plat/utils/Bytes.h"

namespace kite::media {
namespace {

// Every OpenAL device of this process writes the wave file, chosen before any test opens one: the
// shared support clears ALSOFT_DRIVERS, which would otherwise leave other tests on the system's device.
[[maybe_unused]] const bool kWaveChosen = !plat::tests::waveOutput().empty();

using plat::tests::pumpUntil;
using plat::tests::toneBuffer;

class SoundTest : public KiteTest {
protected:
    // GTEST_SKIP returns from here at once, so the audio manager is not started for a skipped
    // test; googletest still runs TearDown.
    void SetUp() override {
        wave_ = plat::tests::waveOutput();
        if (wave_.empty()) GTEST_SKIP() << "OpenAL was configured before this test";
        KiteTest::SetUp();
        plat::media::AudioManager::init();
    }
    // Channels are stopped while the audio manager is still up. The mixer's list and the running
    // timers are static, so whatever stayed in them would carry over into the next test.
    void TearDown() override {
        SoundMixer::stopAll();
        plat::media::AudioManager::shutdown();
        plat::app::Timer::sRunningTimers.clear();
        KiteTest::TearDown();
    }
    // Closes the device, which finishes the wave file, and reads what was played.
    plat::tests::WaveAudio captured() {
        plat::media::AudioManager::shutdown();
        std::string error;
        auto audio = plat::tests::readWaveFile(wave_.string(), error);
        EXPECT_TRUE(audio) << error;
        // The device is opened again so that the test can go on playing. The pan loop relies on
        // this: each of its captures must hold only the sound played since the last one.
        plat::media::AudioManager::init();
        return audio ? *audio : plat::tests::WaveAudio{};
    }
    static rt::Ref<Sound> tone(int channels = 1, double seconds = 2, double hz = 440) {
        return Sound::fromAudioBuffer(toneBuffer(channels, 44100, seconds, hz));
    }
    // Counts entries rather than looking for one, so a channel registered twice would show as 2.
    static int listed(const SoundChannel* c) {
        int n = 0;
        for (const auto& x : SoundMixer::soundChannels_) n += x.get() == c;
        return n;
    }
    std::filesystem::path wave_;
};

// Samples are interleaved, so the walk starts at the channel's index and steps by the channel
// count. Audio without samples gives 0 and does not use the step.
float peakOf(const plat::tests::WaveAudio& audio, int channel) {
    float peak = 0;
    for (size_t i = size_t(channel); i < audio.samples.size(); i += size_t(audio.channels))
        peak = std::max(peak, std::fabs(audio.samples[i]));
    return peak;
}

// Looks at the first channel only. A tone of f Hz crosses zero 2 * f times a second, so the count
// tells how long it was heard. Samples below 1e-4 are skipped, which keeps silence and faint noise
// from counting.
int zeroCrossings(const plat::tests::WaveAudio& audio) {
    int crossings = 0;
    float last = 0;
    for (size_t i = 0; i < audio.samples.size(); i += size_t(audio.channels)) {
        float s = audio.samples[i];
        if (std::fabs(s) < 1e-4f) continue;
        // Until the first audible sample, last is 0, so the start of the sound is not taken for a
        // crossing.
        if ((last < 0) != (s < 0) && last != 0) ++crossings;
        last = s;
    }
    return crossings;
}

TEST_F(SoundTest, PlayCombinesItsTransformWithTheMixers) {
    SoundMixer::set_soundTransform(rt::make<SoundTransform>(0.8, 0.2));
    auto sound = tone();
    auto given = rt::make<SoundTransform>(0.5, 0.4);
    given->leftToRight = 0.3;
    rt::Ref<SoundChannel> channel = sound->play(250.7, 3, given);
    ASSERT_TRUE(channel);
    plat::media::AudioSource& source = *channel->source_;
    // The start time loses its fraction. The loops argument counts plays while the source counts
    // repeats, so 3 becomes 2, and both 0 and 1 below become 0.
    EXPECT_EQ(source.offset, 250);
    EXPECT_EQ(source.get_loops(), 2);
    // Volumes multiply, 0.5 * 0.8 = 0.4, and pans add, 0.4 + 0.2 = 0.6. The source sits on a unit
    // circle in front of the listener, so z is -sqrt(1 - 0.36) = -0.8.
    EXPECT_NEAR(source.get_gain(), 0.4, 1e-6);
    EXPECT_NEAR(source.get_position().x, 0.6, 1e-6);
    EXPECT_NEAR(source.get_position().z, -0.8, 1e-6);
    EXPECT_NE(channel->soundTransform_.get(), given.get());  // a clone, without the mix fields
    EXPECT_EQ(channel->soundTransform_->leftToRight, 0);
    for (int loops : {0, 1}) EXPECT_EQ(sound->play(0, loops)->source_->get_loops(), 0);

    SoundMixer::set_soundTransform(rt::make<SoundTransform>(1, -0.3));
    // The pans add up to -1.2, which is held at -1; without that limit the square root for z would
    // have a negative argument.
    auto left = sound->play(0, 0, rt::make<SoundTransform>(1, -0.9));
    EXPECT_NEAR(left->source_->get_position().x, -1, 1e-6);
    EXPECT_NEAR(left->source_->get_position().z, 0, 1e-6);

    while (SoundMixer::soundChannels_.size() < 32) ASSERT_TRUE(sound->play());
    // With 32 channels listed, play returns null. Stopping one takes it off the list, and the next
    // play succeeds.
    EXPECT_FALSE(sound->play());
    SoundMixer::soundChannels_.back()->stop();
    EXPECT_TRUE(sound->play());
    EXPECT_FALSE(Sound::fromAudioBuffer(nullptr)->play());
}

TEST_F(SoundTest, ChannelPositionTransformAndStop) {
    SoundMixer::set_soundTransform(rt::make<SoundTransform>(1, 0.2));
    auto sound = tone();
    auto channel = sound->play(250);
    // The source plays on between the write and the read, so the reads sit a little past the mark;
    // a missing or doubled offset lands 250 away.
    channel->source_->set_currentTime(100);
    EXPECT_GE(channel->get_position(), 345);  // the byte offset rounds down
    EXPECT_LT(channel->get_position(), 600);
    EXPECT_EQ(channel->set_position(1000.9), 1000.9);
    EXPECT_GE(channel->source_->get_currentTime(), 745);
    EXPECT_LT(channel->source_->get_currentTime(), 1000);

    channel->set_soundTransform(rt::make<SoundTransform>(0.5, -0.5));
    // The new pan joins the mixer's: -0.5 + 0.2 = -0.3, and 1 - 0.09 = 0.91.
    EXPECT_NEAR(channel->source_->get_position().z, -std::sqrt(0.91), 1e-6);
    EXPECT_NE(channel->get_soundTransform().get(), channel->get_soundTransform().get());

    auto other = sound->play(0, 0, rt::make<SoundTransform>(0.8));
    SoundMixer::set_soundTransform(rt::make<SoundTransform>(0.25, 0));
    // A new mixer transform reaches channels that are already playing: 0.5 * 0.25 and 0.8 * 0.25.
    EXPECT_NEAR(channel->source_->get_gain(), 0.125, 1e-6);
    EXPECT_NEAR(other->source_->get_gain(), 0.2, 1e-6);

    int completes = 0;
    for (auto* c : {channel.get(), other.get()})
        c->addFunctionListener_(events::Event::SOUND_COMPLETE, rt::Dynamic(rt::make<rt::Function>(
            [&completes](rt::Args) { ++completes; return rt::Dynamic(); })));
    SoundMixer::stopAll();
    EXPECT_TRUE(SoundMixer::soundChannels_.empty());
    EXPECT_FALSE(channel->source_);
    EXPECT_EQ(channel->get_position(), 0);
    EXPECT_EQ(channel->set_position(5), 0);
    channel->stop();  // harmless
    // Runs the timers once more, so a completion still pending from before the stop would show up
    // in the count.
    plat::app::Timer::update_();
    EXPECT_EQ(completes, 0);

    auto bare = rt::make<SoundChannel>();  // no source: never valid, still registered
    EXPECT_EQ(listed(bare.get()), 1);
    EXPECT_FALSE(bare->isValid_);
    bare->stop();
    EXPECT_EQ(listed(bare.get()), 0);
}

TEST_F(SoundTest, RepeatsAreHeardThenOneCompletion) {
    auto sound = Sound::fromAudioBuffer(toneBuffer(1, 44100, 0.25, 400));
    // With the clock pinned, the channel's timers move only when the loop below sets a new time,
    // so each repeat starts after the previous play has really stopped.
    plat::system::System::pinClock_(0);
    auto channel = sound->play(0, 3);
    int completes = 0;
    int listedAtCompletion = -1;
    SoundChannel* raw = channel.get();
    channel->addFunctionListener_(events::Event::SOUND_COMPLETE,
                                  rt::Dynamic(rt::make<rt::Function>([&](rt::Args) {
                                      ++completes;
                                      // Reads the mixer's list from inside the listener: the
                                      // channel must already be gone when completion is
                                      // dispatched.
                                      listedAtCompletion = listed(raw);
                                      return rt::Dynamic();
                                  })));
    // Taken now because the channel may no longer have its source after completion. The same
    // handle serves the repeats.
    ALuint handle = channel->source_->backend_->handle;
    for (int play = 0; play < 3; ++play) {
        ASSERT_TRUE(pumpUntil([&] {
            ALint state = 0;
            alGetSourcei(handle, AL_SOURCE_STATE, &state);
            return state == AL_STOPPED;
        })) << "play " << play;
        // Each play lasts 250 ms, so steps of 300 take the clock past its end.
        plat::system::System::pinClock_(300.0 * (play + 1));
        plat::app::Timer::update_();
    }
    plat::system::System::unpinClock_();
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(listedAtCompletion, 0);
    EXPECT_EQ(channel->get_position(), 0);
    // Three plays of 0.25 s at 400 Hz give 2 * 400 * 0.75 = 600 crossings; a lost repeat would
    // leave about 400.
    EXPECT_NEAR(zeroCrossings(captured()), 600, 6);

    std::vector<float> peaks[2];
    for (double pan : {-1.0, 1.0}) {
        auto placed = Sound::fromAudioBuffer(toneBuffer(1, 44100, 0.2, 440))->play(0, 0, rt::make<SoundTransform>(1, pan));
        bool done = false;
        placed->addFunctionListener_(events::Event::SOUND_COMPLETE,
                                     rt::Dynamic(rt::make<rt::Function>([&](rt::Args) { done = true; return rt::Dynamic(); })));
        ASSERT_TRUE(pumpUntil([&] { return done; }));
        auto audio = captured();
        ASSERT_EQ(audio.channels, 2);
        peaks[pan > 0].assign({peakOf(audio, 0), peakOf(audio, 1)});
    }
    EXPECT_GT(peaks[0][0], peaks[0][1] * 4);
    EXPECT_GT(peaks[1][1], peaks[1][0] * 4);
}

TEST_F(SoundTest, FloatPcmFromBytesIsHeard) {
    std::vector<float> sine = plat::tests::sineFrames(1, 22050, 0.2, 300, 0.5);
    auto data = rt::make<utils::ByteArrayData>(int32_t(sine.size() * 4));
    std::memcpy(data->getData(), sine.data(), sine.size() * 4);
    data->length = int32_t(sine.size() * 4);
    auto sound = rt::make<Sound>();
    // The count is in samples, not bytes: 0.2 s at 22050 Hz is 4410 samples in 17640 bytes, hence
    // a length of 200.
    sound->loadPCMFromByteArray(data, int32_t(sine.size()), rt::String("float"), false, 22050);
    ASSERT_TRUE(sound->buffer_);
    EXPECT_EQ(sound->get_length(), 200);
    auto channel = sound->play();
    bool done = false;
    channel->addFunctionListener_(events::Event::SOUND_COMPLETE,
                                  rt::Dynamic(rt::make<rt::Function>([&](rt::Args) { done = true; return rt::Dynamic(); })));
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    auto audio = captured();
    EXPECT_GT(peakOf(audio, 0), 0.1f);
    EXPECT_GT(zeroCrossings(audio), 100);  // 120 in full; the device may not have played the tail out
}

}  // namespace
}  // namespace kite::media
