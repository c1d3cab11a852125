/*
 * Keeps one sound and one channel and moves between songs by file name. BGM and BGM_prev both end
 * the running channel, load a file and enter playLoop, while play alone turns the loaded sound
 * into a channel. A failed load leaves _sound null, which play takes as nothing to do. _volume
 * outlives the channels, so play can put it on the transform each time.
 */
#include "player/SongPlayer.h"

#include "kite/events/Event.h"
#include "kite/media/Sound.h"
#include "kite/media/SoundChannel.h"
#include "kite/media/SoundTransform.h"
#include "kite/utils/Assets.h"
#include "plat/system/System.h"
#include "plat/utils/Log.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Thrown.h"

namespace player {

using kite::media::SoundTransform;

SongPlayer::SongPlayer() : _soundTransform(rt::make<SoundTransform>(1, 0)) {}

void SongPlayer::BGM(const rt::String& file) {
    if (file == soundfile) return;
    // Taken before loadSound overwrites soundfile: after BGM("a") and then BGM("b"), soundfile is
    // "b" and spoolFile is "a". The first song leaves the spool empty, so BGM_prev has nothing to
    // go back to.
    spoolFile = soundfile;
    stop();
    loadSound(file);
    playLoop();
}

void SongPlayer::BGM_prev() {
    // The spool is not rewritten here, so going back works once: from "b" with "a" spooled, the
    // first call loads "a", and a second returns because both names are then equal.
    if (spoolFile == soundfile || spoolFile.view().empty()) return;
    if (_soundChannel) {
        _soundChannel->stop();
        _soundChannel->removeEventListener("soundComplete", rt::bind(this, &SongPlayer::_soundCompleteHandler));
    }
    loadSound_spool();
    playLoop();
}

void SongPlayer::loadSound(const rt::String& file) {
    if (file == soundfile) return;
    soundfile = file;
    // A file the registry lacks throws, which would end the frame script that asked for it and with it
    // the process; one it cannot read gives nothing. Either way the song is skipped, and said so once.
    std::string reason;
    // Emptied first so that the text read after a null result belongs to this load and not to an
    // earlier failure.
    plat::system::System::clearNativeError_();
    try {
        _sound = kite::utils::Assets::getSound(file);
        if (!_sound) reason = plat::system::System::nativeError_().str();
        if (!_sound && reason.empty()) reason = "not a sound the player can decode";
    } catch (const rt::Thrown& thrown) {
        _sound = nullptr;
        reason = thrown.what();
    }
    // The null test comes first, so only failed names enter the set; insert reports true just for
    // a new one.
    if (!_sound && warned_.insert(file.str()).second)
        plat::utils::Log::warn(rt::Dynamic(rt::String("Cannot play the song " + file.str() + ": " + reason)));
}

void SongPlayer::loadSound_spool() {
    if (spoolFile.view().empty()) return;
    loadSound(spoolFile);
}

void SongPlayer::play() {
    if (!_sound) return;
    _soundTransform->volume = _volume;
    try {
        _soundChannel = _sound->play(0, 999, _soundTransform);
    } catch (...) {
    }
}

void SongPlayer::playLoop() {
    play();
    if (_soundChannel)
        _soundChannel->addEventListener("soundComplete", rt::bind(this, &SongPlayer::_soundCompleteHandler));
}

void SongPlayer::stop() {
    if (!_soundChannel) return;
    _soundChannel->stop();
    _soundChannel->removeEventListener("soundComplete", rt::bind(this, &SongPlayer::_soundCompleteHandler));
}

void SongPlayer::soundStop() {
    if (_soundChannel) _soundChannel->stop();
}

void SongPlayer::_soundCompleteHandler(kite::events::Event&) { play(); }

void SongPlayer::setVolume(int32_t index) {
    // With the initial table, step 2 gives 0.5, while -1 or 5 gives silence and not the nearest
    // step.
    _volume = index >= 0 && index < static_cast<int32_t>(Vols.size()) ? Vols[static_cast<size_t>(index)] : 0;
    // Without a channel only _volume changes; play copies it to the transform later.
    if (!_soundChannel) return;
    _soundTransform->volume = _volume;
    _soundChannel->set_soundTransform(_soundTransform);
}

// reStart and stopLoop are second names for playLoop and stop, so a change to either method shows
// under both.
void SongPlayer::registerClass() {
    rt::ClassBuilder<SongPlayer>("SongPlayer")
        .constructor<>()
        .field("soundfile", &SongPlayer::soundfile)
        .field("_sound", &SongPlayer::_sound)
        .field("_soundChannel", &SongPlayer::_soundChannel)
        .field("_soundTransform", &SongPlayer::_soundTransform)
        .field("_volume", &SongPlayer::_volume)
        .field("Vols", &SongPlayer::Vols)
        .field("spoolFile", &SongPlayer::spoolFile)
        .method("BGM", &SongPlayer::BGM)
        .method("BGM_prev", &SongPlayer::BGM_prev)
        .method("loadSound", &SongPlayer::loadSound)
        .method("loadSound_spool", &SongPlayer::loadSound_spool)
        .method("play", &SongPlayer::play)
        .method("playLoop", &SongPlayer::playLoop)
        .method("reStart", &SongPlayer::playLoop)
        .method("stop", &SongPlayer::stop)
        .method("stopLoop", &SongPlayer::stop)
        .method("soundStop", &SongPlayer::soundStop)
        .method("_soundCompleteHandler", &SongPlayer::_soundCompleteHandler)
        .method("setVolume", &SongPlayer::setVolume)
        .method("spool_set", &SongPlayer::spool_set)
        .method("spool_clear", &SongPlayer::spool_clear);
}

}  // namespace player
