#include "plat/media/AudioSource.h"

#include "../_internal/backend/native/WaveFile.h"
#include "AudioTestSupport.h"
#include "plat/media/_internal/NativeAudioSource.h"
#include "plat/app/Timer.h"
#include "plat/system/System.h"
#include "plat/media/AudioBuffer.h"
#include "plat/media/AudioManager.h"
#include "plat/media/vorbis/VorbisFile.h"
#include "TestSounds.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>

namespace {

using plat::media::AudioBuffer;
using plat::media::AudioManager;
using plat::media::AudioSource;
using plat::tests::pumpUntil;
using plat::tests::toneBuffer;

class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        wave_ = plat::tests::waveOutput();
        if (wave_.empty()) GTEST_SKIP() << "OpenAL was configured before this test";
        AudioManager::init();
    }
    void TearDown() override {
        AudioManager::shutdown();
        plat::app::Timer::sRunningTimers.clear();
    }

    // Closes the device, which finishes the wave file, and reads what was played.
    plat::tests::WaveAudio captured() {
        AudioManager::shutdown();
        std::string error;
        std::optional<plat::tests::WaveAudio> audio = plat::tests::readWaveFile(wave_.string(), error);
        EXPECT_TRUE(audio) << error;
        AudioManager::init();
        return audio ? *audio : plat::tests::WaveAudio{};
    }

    static int completions(const rt::Ref<AudioSource>& source, int& count) {
        source->onComplete->add([&count] { ++count; });
        return 0;
    }

    std::filesystem::path wave_;
};

float peakOf(const plat::tests::WaveAudio& audio, int channel) {
    float peak = 0;
    for (std::size_t i = static_cast<std::size_t>(channel); i < audio.samples.size(); i += static_cast<std::size_t>(audio.channels))
        peak = std::max(peak, std::fabs(audio.samples[i]));
    return peak;
}

int zeroCrossings(const plat::tests::WaveAudio& audio) {
    int crossings = 0;
    float last = 0;
    for (std::size_t i = 0; i < audio.samples.size(); i += static_cast<std::size_t>(audio.channels)) {
        float s = audio.samples[i];
        if (std::fabs(s) < 1e-4f) continue;  // silence between and around the plays
        if ((last < 0) != (s < 0) && last != 0) ++crossings;
        last = s;
    }
    return crossings;
}

TEST_F(AudioSourceTest, BackendFiguresForADecodedBuffer) {
    auto buffer = toneBuffer(1, 44100, 2.0, 440, 0);
    auto source = rt::make<AudioSource>(buffer);
    auto& backend = *source->backend_;
    EXPECT_EQ(backend.format, AL_FORMAT_MONO16);
    EXPECT_EQ(backend.dataLength, 176400);
    EXPECT_EQ(backend.samples, 88200);
    EXPECT_EQ(source->get_length(), 2000);

    // Setting the pitch of a playing source re-times what is left of it before the pitch applies. The
    // source plays on meanwhile, so the expected time comes from its position read around the change.
    source->play();
    ASSERT_TRUE(backend.timer);
    EXPECT_EQ(backend.timer->mTime, 2000);
    int32_t before = source->get_currentTime();
    source->set_pitch(2);
    int32_t after = source->get_currentTime();
    EXPECT_LE(backend.timer->mTime, (2000 - before) / 2 + 1);
    EXPECT_GE(backend.timer->mTime, (2000 - after) / 2 - 1);
    EXPECT_FLOAT_EQ(source->get_pitch(), 2);
    source->dispose();

    auto offsetSource = rt::make<AudioSource>(buffer);
    offsetSource->offset = 500;
    EXPECT_EQ(offsetSource->get_length(), 1500);
    offsetSource->play();
    ALint byteOffset = -1;
    alGetSourcei(offsetSource->backend_->handle, AL_BYTE_OFFSET, &byteOffset);
    EXPECT_GE(byteOffset, 44100);  // starts at the offset; the mixer may have moved it on since
    EXPECT_LT(byteOffset, 176400);
    ASSERT_TRUE(offsetSource->backend_->timer);
    EXPECT_EQ(offsetSource->backend_->timer->mTime, 1500);
    offsetSource->dispose();

    // A length of 0 at construction is no length; two sources share one upload.
    auto again = rt::make<AudioSource>(buffer, 0, 0);
    EXPECT_EQ(again->get_length(), 2000);
    ALint bound = 0;
    alGetSourcei(again->backend_->handle, AL_BUFFER, &bound);
    EXPECT_NE(buffer->srcBuffer_, 0u);
    EXPECT_EQ(static_cast<unsigned>(bound), buffer->srcBuffer_);
    again->dispose();
    again->dispose();  // harmless
    EXPECT_EQ(again->backend_->handle, 0u);

    // The position is the back end's own object; changing it acts only once it is assigned back.
    auto placed = rt::make<AudioSource>(buffer);
    plat::math::Vector4& position = placed->get_position();
    EXPECT_EQ(&position, &placed->get_position());
    position.x = 1;
    EXPECT_EQ(placed->get_position().x, 0);
    placed->set_position(plat::math::Vector4(0.5, 0, -0.5, 7));
    EXPECT_FLOAT_EQ(placed->get_position().x, 0.5);
    EXPECT_EQ(placed->get_position().w, 7);
    placed->dispose();

    auto empty = rt::make<AudioSource>();
    empty->play();
    EXPECT_FALSE(empty->backend_->playing);
    EXPECT_EQ(empty->get_gain(), 1);
    EXPECT_EQ(empty->get_pitch(), 1);
    empty->dispose();
}

// The back end skips OpenAL calls whose answer it knows (a new source's gain, pitch, position and
// start, a rewind that already stopped it, the context's distance model); what OpenAL holds must
// still be what was asked for.
TEST_F(AudioSourceTest, CallsLeftOutLeaveOpenALAsAsked) {
    auto buffer = toneBuffer(1, 44100, 2.0, 440, 0);
    auto source = rt::make<AudioSource>(buffer);
    const unsigned handle = source->backend_->handle;
    auto alGain = [&] {
        ALfloat g = -1;
        alGetSourcef(handle, AL_GAIN, &g);
        return g;
    };
    source->set_gain(1);
    EXPECT_EQ(alGain(), 1.0f);
    source->set_gain(0.5);
    source->set_gain(1);  // back to full: sent, not taken for the untouched default
    EXPECT_EQ(alGain(), 1.0f);
    EXPECT_EQ(source->get_gain(), 1);

    auto alState = [&] {
        ALint state = 0;
        alGetSourcei(handle, AL_SOURCE_STATE, &state);
        return state;
    };
    source->play();
    EXPECT_EQ(alState(), AL_PLAYING);
    source->stop();
    EXPECT_NE(alState(), AL_PLAYING);
    EXPECT_EQ(source->get_currentTime(), 0);
    source->play();
    EXPECT_EQ(alState(), AL_PLAYING);
    EXPECT_LT(source->get_currentTime(), 500);
    source->dispose();  // parks the source, which stops it
    EXPECT_NE(alState(), AL_PLAYING);
    EXPECT_EQ(source->backend_->handle, 0u);
    EXPECT_FALSE(source->backend_->playing);
    EXPECT_FALSE(source->backend_->timer);

    // The distance model is set once per context, and again on a context made after it.
    for (int context = 0; context < 2; ++context) {
        SCOPED_TRACE(context);
        auto placed = rt::make<AudioSource>(buffer);
        placed->set_position(plat::math::Vector4(0, 0, -4));
        EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), AL_NONE);
        placed->dispose();
        AudioManager::shutdown();
        AudioManager::init();
        buffer = toneBuffer(1, 44100, 2.0, 440, 0);
    }
}

// A disposed source is kept stopped for the next play and comes back as a new one would be: the new
// sound's buffer from its start, full gain, normal pitch, at the origin unless placed, not looping. The
// pool goes with its context.
TEST_F(AudioSourceTest, ReusedSourceComesBackAsNew) {
    auto tone = toneBuffer(1, 44100, 2.0, 440, 0);
    auto first = rt::make<AudioSource>(tone);
    const unsigned handle = first->backend_->handle;
    first->set_gain(0.25);
    first->set_pitch(2);
    first->set_position(plat::math::Vector4(1, 0, 0));
    first->play();
    first->dispose();
    auto sourcei = [&](ALenum param) {
        ALint v = -1;
        alGetSourcei(handle, param, &v);
        return v;
    };
    auto sourcef = [&](ALenum param) {
        ALfloat v = -1;
        alGetSourcef(handle, param, &v);
        return v;
    };
    auto position = [&] {
        std::array<ALfloat, 3> p{-1, -1, -1};
        alGetSource3f(handle, AL_POSITION, &p[0], &p[1], &p[2]);
        return p;
    };
    EXPECT_NE(sourcei(AL_SOURCE_STATE), AL_PLAYING);

    struct Case {
        const char* name;
        std::optional<double> placedAt;  // the pan set before play, if any
    };
    for (const Case& c : {Case{"unplaced", std::nullopt}, Case{"placed", -1.0}}) {
        SCOPED_TRACE(c.name);
        auto other = toneBuffer(1, 22050, 1.0, 220, 0);
        auto reused = rt::make<AudioSource>(other);
        ASSERT_EQ(reused->backend_->handle, handle) << "a parked source is taken first";
        EXPECT_EQ(sourcei(AL_BUFFER), static_cast<ALint>(other->srcBuffer_));
        EXPECT_EQ(sourcei(AL_SOURCE_STATE), AL_INITIAL);
        EXPECT_EQ(sourcei(AL_LOOPING), AL_FALSE);
        EXPECT_EQ(sourcef(AL_GAIN), 1.0f);
        EXPECT_EQ(sourcef(AL_PITCH), 1.0f);
        EXPECT_EQ(reused->get_gain(), 1);
        EXPECT_EQ(reused->get_pitch(), 1);
        EXPECT_EQ(reused->get_position().x, 0);
        if (c.placedAt) reused->set_position(plat::math::Vector4(*c.placedAt, 0, 0));
        reused->play();
        EXPECT_EQ(sourcei(AL_SOURCE_STATE), AL_PLAYING);
        EXPECT_LT(reused->get_currentTime(), 500);
        EXPECT_EQ(position(), (std::array<ALfloat, 3>{static_cast<ALfloat>(c.placedAt.value_or(0)), 0, 0}));
        reused->set_gain(0.5);
        reused->set_position(plat::math::Vector4(0, 0, 3));
        reused->dispose();
    }

    AudioManager::shutdown();
    AudioManager::init();
    auto fresh = rt::make<AudioSource>(toneBuffer(1, 44100, 1.0, 440, 0));
    EXPECT_EQ(alIsSource(fresh->backend_->handle), AL_TRUE) << "no name of the destroyed context is reused";
    fresh->dispose();
}

TEST_F(AudioSourceTest, PlayedSoundReachesTheDeviceWithItsRepeatGainAndPosition) {
    auto buffer = toneBuffer(1, 44100, 0.5, 440);
    int done = 0;
    auto source = rt::make<AudioSource>(buffer, 0, std::nullopt, 1);
    completions(source, done);
    // The repeat is a rewind by the completion timer. The clock is pinned and moved past the timer only
    // once the device has played the source out, so a slow device start cannot trim a play's tail.
    plat::system::System::pinClock_(0);
    source->play();
    for (int play = 0; play < 2; ++play) {
        ASSERT_TRUE(pumpUntil([&] {
            ALint state = 0;
            alGetSourcei(source->backend_->handle, AL_SOURCE_STATE, &state);
            return state == AL_STOPPED;
        })) << "play " << play;
        plat::system::System::pinClock_(600.0 * (play + 1));
        plat::app::Timer::update_();
    }
    plat::system::System::unpinClock_();
    EXPECT_EQ(done, 1);
    source->dispose();
    plat::tests::WaveAudio full = captured();
    EXPECT_NEAR(zeroCrossings(full), 880, 4) << "two plays of 220 periods";
    float fullPeak = peakOf(full, 0);
    ASSERT_GT(fullPeak, 0.1f);

    // Each device has its own buffers: a new one needs a new upload.
    buffer = toneBuffer(1, 44100, 0.5, 440);
    auto quiet = rt::make<AudioSource>(buffer);
    quiet->set_gain(0.5);
    quiet->play();
    ASSERT_TRUE(pumpUntil([&] { return quiet->backend_->completed; }));
    quiet->dispose();
    plat::tests::WaveAudio half = captured();
    EXPECT_NEAR(peakOf(half, 0), fullPeak / 2, fullPeak * 0.02);

    buffer = toneBuffer(1, 44100, 0.5, 440);
    auto right = rt::make<AudioSource>(buffer);
    right->set_position(plat::math::Vector4(1, 0, 0));
    right->play();
    ASSERT_TRUE(pumpUntil([&] { return right->backend_->completed; }));
    right->dispose();
    plat::tests::WaveAudio placed = captured();
    ASSERT_EQ(placed.channels, 2);
    EXPECT_LT(peakOf(placed, 0), 0.01f);
    EXPECT_GT(peakOf(placed, 1), 0.1f);
}

TEST_F(AudioSourceTest, RepeatsThenCompletesOnce) {
    auto buffer = toneBuffer(1, 44100, 0.1, 440);
    auto source = rt::make<AudioSource>(buffer, 0, std::nullopt, 2);
    int done = 0;
    std::vector<int> loopsSeen;
    bool stateAtCompletion = false;
    source->onComplete->add([&] {
        ++done;
        auto& b = *source->backend_;
        stateAtCompletion = b.completed && !b.playing && !b.timer;
    });
    source->play();
    ASSERT_TRUE(pumpUntil([&] {
        if (loopsSeen.empty() || loopsSeen.back() != source->get_loops()) loopsSeen.push_back(source->get_loops());
        return done > 0;
    }));
    EXPECT_EQ(loopsSeen, (std::vector<int>{2, 1, 0}));
    EXPECT_TRUE(pumpUntil([] { return false; }, 150) == false);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(source->get_loops(), 0);
    EXPECT_TRUE(stateAtCompletion);
    EXPECT_EQ(source->get_currentTime(), source->get_length());

    source->play();  // after completion: from the start
    EXPECT_TRUE(source->backend_->playing);
    EXPECT_LT(source->get_currentTime(), 50);
    ASSERT_TRUE(source->backend_->timer);
    EXPECT_EQ(source->backend_->timer->mTime, 100);
    source->dispose();
}

// A released source's back end serves the next source made, with nothing left of what it played: the
// state of a new back end, then a play that repeats and completes once as any other.
TEST_F(AudioSourceTest, BackEndOfAReleasedSourceServesTheNextAsNew) {
    using plat::media::_internal::NativeAudioSource;
    auto tone = toneBuffer(1, 44100, 0.1, 440, 0);
    auto streamed = [] {
        return AudioBuffer::fromVorbisFile(plat::media::vorbis::VorbisFile::fromBytes(
            plat::tests::encodeOgg(2, 44100, plat::tests::sineFrames(2, 44100, 0.5, 440))));
    };
    struct Case {
        const char* name;
        std::function<rt::Ref<AudioBuffer>()> buffer;
        std::function<void(AudioSource&)> use;  // what the first source did before it was disposed
    };
    const Case cases[] = {
        {"made only", [&] { return tone; }, [](AudioSource&) {}},
        {"placed, retimed and repeating", [&] { return tone; },
         [](AudioSource& s) {
             s.set_loops(3);
             s.set_gain(0.25);
             s.set_pitch(2);
             s.set_position(plat::math::Vector4(1, 2, 3, 4));
             s.play();
             s.set_length(50);
             s.set_currentTime(20);
         }},
        {"played to its end", [&] { return tone; },
         [](AudioSource& s) {
             int done = 0;
             s.onComplete->add([&done] { ++done; });
             s.play();
             EXPECT_TRUE(pumpUntil([&] { return done > 0; }));
         }},
        {"paused", [&] { return tone; },
         [](AudioSource& s) {
             s.play();
             s.pause();
         }},
        {"streamed", streamed, [](AudioSource& s) { s.play(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = rt::make<AudioSource>(c.buffer());
        c.use(*first);
        first->dispose();
        const NativeAudioSource* used = first->backend_.get();
        first = nullptr;

        auto source = rt::make<AudioSource>(tone, 0, std::nullopt, 1);
        NativeAudioSource& b = *source->backend_;
        ASSERT_EQ(&b, used) << "the released back end is taken";
        EXPECT_EQ(b.parent, source.get());
        EXPECT_NE(b.handle, 0u);
        EXPECT_FALSE(b.stream);
        EXPECT_TRUE(b.buffers.empty());
        EXPECT_FALSE(b.vorbisFile);
        EXPECT_FALSE(b.streamTimer);
        EXPECT_FALSE(b.timer);
        EXPECT_FALSE(b.completed);
        EXPECT_FALSE(b.playing);
        EXPECT_EQ(b.format, AL_FORMAT_MONO16);
        EXPECT_EQ(source->get_length(), 100);
        EXPECT_EQ(source->get_loops(), 1);
        EXPECT_EQ(source->get_currentTime(), 0);
        EXPECT_EQ(source->get_gain(), 1);
        EXPECT_EQ(source->get_pitch(), 1);
        const plat::math::Vector4& p = source->get_position();
        EXPECT_EQ((std::array<double, 4>{p.x, p.y, p.z, p.w}), (std::array<double, 4>{0, 0, 0, 0}));

        int done = 0;
        source->onComplete->add([&done] { ++done; });
        source->play();
        ASSERT_TRUE(b.timer);
        EXPECT_TRUE(b.timer->mRunning);
        EXPECT_EQ(b.timer->mTime, 100);
        EXPECT_EQ(std::count(plat::app::Timer::sRunningTimers.begin(), plat::app::Timer::sRunningTimers.end(), b.timer),
                  1);
        EXPECT_TRUE(pumpUntil([&] { return done > 0; }));
        EXPECT_TRUE(pumpUntil([] { return false; }, 150) == false);
        EXPECT_EQ(done, 1) << "one repeat, then one completion";
        EXPECT_EQ(source->get_loops(), 0);
        source->dispose();
    }

    // A back end still held elsewhere, or still holding its OpenAL source, is not taken.
    auto held = rt::make<AudioSource>(tone);
    held->dispose();
    rt::Ref<NativeAudioSource> kept = held->backend_;
    auto live = rt::make<AudioSource>(tone);
    live->play();
    rt::WeakRef<NativeAudioSource> playing(live->backend_);
    held = nullptr;
    live = nullptr;
    EXPECT_EQ(kept->parent, nullptr);
    EXPECT_FALSE(playing.lock()) << "freed, not kept";
    auto next = rt::make<AudioSource>(tone);
    EXPECT_NE(next->backend_.get(), kept.get());
    next->dispose();
}

TEST_F(AudioSourceTest, SeekOrRetimeToTheEndCompletesAtTheNextUpdate) {
    auto buffer = toneBuffer(1, 44100, 2.0, 440, 0);
    struct Case {
        const char* name;
        int loops;
        std::function<void(AudioSource&)> act;
    };
    const Case cases[] = {
        {"seek to the length", 0, [](AudioSource& s) { s.set_currentTime(s.get_length()); }},
        {"seek beyond", 0, [](AudioSource& s) { s.set_currentTime(5000); }},
        {"length to now", 0, [](AudioSource& s) { s.set_length(s.get_currentTime()); }},
        {"seek with a repeat left", 1, [](AudioSource& s) { s.set_currentTime(s.get_length()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = rt::make<AudioSource>(buffer, 0, std::nullopt, c.loops);
        int done = 0;
        source->onComplete->add([&done] { ++done; });
        source->play();
        c.act(*source);
        plat::app::Timer::update_();
        if (c.loops > 0) {
            EXPECT_EQ(done, 0);
            EXPECT_EQ(source->get_loops(), 0);
            EXPECT_TRUE(source->backend_->playing) << "repeats from the start";
            source->set_currentTime(source->get_length());
            plat::app::Timer::update_();
        }
        EXPECT_EQ(done, 1);
        EXPECT_FALSE(source->backend_->playing);
        EXPECT_TRUE(source->backend_->completed);
        plat::app::Timer::update_();
        EXPECT_EQ(done, 1);
        source->dispose();
    }
}

}  // namespace
