// The song player over real sounds: the generated songs through the asset facade, played by OpenAL.
#include <gtest/gtest.h>

#include <algorithm>

#include "PieceFixture.h"
#include "kite/events/Event.h"
#include "kite/media/Sound.h"
#include "kite/media/SoundChannel.h"
#include "kite/media/SoundMixer.h"
#include "kite/media/SoundTransform.h"
#include "plat/app/Timer.h"
#include "plat/media/AudioManager.h"
#include "player/SongPlayer.h"

namespace player {
namespace {

using kite::media::SoundChannel;
using rt::Ref;
using rt::String;

// The first two name generated songs that load and play. The third names a file that cannot be
// loaded, so asking for it takes the player down its failure path.
const String kDawn("data/audio/dawn.ogg"), kDusk("data/audio/dusk.ogg"), kMissing("data/audio/missing.ogg");

struct SongPlayerTest : PieceFixture {
    void SetUp() override {
        PieceFixture::SetUp();
        plat::media::AudioManager::init();
        songs = rt::make<SongPlayer>();
    }
    // The order matters: the player lets go of its channel first, the mixer then stops what still
    // sounds while the audio manager is up, and only then does the manager shut down. The mixer's
    // channels and the running timers are static, so without this they would carry over into the
    // next test.
    void TearDown() override {
        songs = nullptr;
        kite::media::SoundMixer::stopAll();
        plat::media::AudioManager::shutdown();
        plat::app::Timer::sRunningTimers.clear();
        PieceFixture::TearDown();
    }
    // The channel the player holds, and whether it is still playing.
    Ref<SoundChannel> channel() const { return songs->_soundChannel; }
    // False both for no channel at all and for one that has been stopped, since the player keeps
    // holding a channel after it stops.
    static bool playing(const Ref<SoundChannel>& c) { return c && c->isValid_; }
    static size_t channels() { return kite::media::SoundMixer::soundChannels_.size(); }
    // The repeats of a source that the sound gives for 999 passes.
    int32_t loops999() const {
        // Plays the current sound a second time just to read the number, so the tests need not
        // hard-code how 999 passes map to repeats. It needs a loaded song, and the stop() keeps
        // the extra channel from sounding on and from upsetting a later channels() count.
        Ref<SoundChannel> c = songs->_sound->play(0, 999);
        int32_t loops = c->source_->get_loops();
        c->stop();
        return loops;
    }

    Ref<SongPlayer> songs;
};

TEST_F(SongPlayerTest, SwitchesSongsAndGoesBackToTheSpool) {
    songs->BGM(kDawn);
    Ref<SoundChannel> first = channel();
    ASSERT_TRUE(playing(first));
    EXPECT_EQ(first->source_->get_loops(), loops999());
    EXPECT_TRUE(first->hasEventListener("soundComplete"));
    songs->BGM(kDawn);  // the file loaded last: nothing
    EXPECT_EQ(channel(), first);
    EXPECT_EQ(channels(), 1u);

    songs->BGM(kDusk);
    EXPECT_FALSE(playing(first));
    EXPECT_FALSE(first->hasEventListener("soundComplete"));
    EXPECT_EQ(songs->spoolFile, kDawn);
    Ref<SoundChannel> second = channel();
    EXPECT_TRUE(playing(second));

    songs->BGM_prev();
    EXPECT_EQ(songs->soundfile, kDawn);
    EXPECT_FALSE(playing(second));
    Ref<SoundChannel> third = channel();
    EXPECT_TRUE(playing(third));
    songs->BGM_prev();  // the spool is the file loaded last now
    EXPECT_EQ(channel(), third);
    EXPECT_TRUE(playing(third));
}

TEST_F(SongPlayerTest, AStoppedSongStaysStoppedUntilAnotherIsAskedFor) {
    songs->BGM(kDawn);
    Ref<SoundChannel> first = channel();
    songs->stop();
    EXPECT_FALSE(playing(first));
    // The player compares file names, not whether anything sounds, so asking for the same song
    // does not restart it; the held channel is still the stopped one.
    songs->BGM(kDawn);
    EXPECT_EQ(channel(), first);
    EXPECT_FALSE(playing(channel()));
    songs->BGM(kDusk);
    EXPECT_TRUE(playing(channel()));
    EXPECT_EQ(songs->soundfile, kDusk);
}

TEST_F(SongPlayerTest, VolumeStepsReachThePlayingChannel) {
    songs->setVolume(2);  // before any song: only the volume
    EXPECT_DOUBLE_EQ(songs->_volume, 0.5);
    songs->BGM(kDawn);
    EXPECT_DOUBLE_EQ(channel()->get_soundTransform()->volume, 0.5);
    // Steps 1 to 4 give 0.3, 0.5, 0.7 and 1.0, and the numbers tried outside them, 5 and -2, give
    // silence. Step 3 comes last to show that the same channel becomes audible again after zero.
    const std::pair<int, double> steps[] = {{1, 0.3}, {4, 1.0}, {5, 0.0}, {-2, 0.0}, {3, 0.7}};
    for (auto [index, volume] : steps) {
        songs->setVolume(index);
        EXPECT_DOUBLE_EQ(songs->_volume, volume) << index;
        EXPECT_DOUBLE_EQ(channel()->get_soundTransform()->volume, volume) << index;
        // OpenAL keeps gain in single precision, where 0.3 is not exactly the double 0.3, hence
        // the tolerance.
        EXPECT_NEAR(channel()->source_->get_gain(), volume, 1e-6) << index;
    }
}

TEST_F(SongPlayerTest, CompletionPlaysOnceMoreWithoutListening) {
    songs->BGM(kDawn);
    Ref<SoundChannel> first = channel();
    // The event is sent by hand, so the first channel has not really ended and still counts: one
    // channel before, two after.
    size_t before = channels();
    kite::events::Event done("soundComplete");
    first->dispatchEvent(done);
    Ref<SoundChannel> again = channel();
    ASSERT_NE(again, first);
    EXPECT_TRUE(playing(again));
    EXPECT_EQ(again->source_->get_loops(), loops999());
    EXPECT_FALSE(again->hasEventListener("soundComplete"));
    EXPECT_EQ(channels(), before + 1);  // exactly one more play
    // The second run's end plays nothing more.
    kite::events::Event done2("soundComplete");
    again->dispatchEvent(done2);
    EXPECT_EQ(channel(), again);
}

TEST_F(SongPlayerTest, AMissingSongWarnsOnceStaysSilentAndTheNextPlays) {
    songs->BGM(kDawn);
    Ref<SoundChannel> first = channel();
    ::testing::internal::CaptureStdout();
    songs->BGM(kMissing);
    EXPECT_EQ(songs->soundfile, kMissing);
    EXPECT_FALSE(songs->_sound);
    EXPECT_FALSE(playing(first));
    EXPECT_EQ(channel(), first);  // nothing new was played
    songs->BGM(kDusk);
    EXPECT_TRUE(playing(channel()));
    EXPECT_EQ(songs->spoolFile, kMissing);
    songs->BGM(kMissing);  // asked for again: silent again, without a second word
    songs->BGM_prev();
    std::string out = ::testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // of the whole output. The single newline counted below then covers both requests for the
    // missing song.
    EXPECT_EQ(out.rfind("[player.SongPlayer] WARNING: Cannot play the song data/audio/missing.ogg: ", 0), 0u) << out;
    EXPECT_NE(out.find("There is no"), std::string::npos) << out;  // the registry's reason
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
}

}  // namespace
}  // namespace player
