#pragma once
// Plays one song at a time as a long loop: the background music of the piece. It remembers the file it
// loaded last and the one before (the spool), keeps a volume from a five-step table, and plays through
// the display-level sound classes.
#include <set>
#include <string>
#include <vector>

#include "runtime/Object.h"
#include "runtime/String.h"

namespace kite::events {
class Event;
}
namespace kite::media {
class Sound;
class SoundChannel;
class SoundTransform;
}  // namespace kite::media

namespace player {

class SongPlayer : public rt::Object {
public:
    SongPlayer();

    rt::String soundfile = rt::String("");          // asset id of the file loaded last
    rt::Ref<kite::media::Sound> _sound;              // the sound loaded last, or null
    rt::Ref<kite::media::SoundChannel> _soundChannel;
    rt::Ref<kite::media::SoundTransform> _soundTransform;
    double _volume = 1.0;
    std::vector<double> Vols{0, 0.3, 0.5, 0.7, 1.0};
    rt::String spoolFile = rt::String("");           // the file current before the last song change

    // Switches the loop to `file`; nothing when it is the file loaded last, playing or not.
    void BGM(const rt::String& file);
    // Switches back to the spool file, unless it is empty or the file loaded last.
    void BGM_prev();
    // A file that gives no sound (not in the registry, missing, empty, not a sound the player decodes)
    // leaves no sound, so that request ends in silence; `soundfile` names it all the same. The first
    // time a file fails, one warning names it and the reason.
    void loadSound(const rt::String& file);
    void loadSound_spool();
    // Plays the sound 999 times over at the current volume; errors of the sound's play are dropped.
    void play();
    // play(), then listens for the end of the channel's passes.
    void playLoop();
    // Stops the channel and stops listening to it; what was loaded stays.
    void stop();
    // Stops the channel; the listener stays.
    void soundStop();
    void _soundCompleteHandler(kite::events::Event& event);
    // Volume step `index` of Vols (0 outside 0..4), applied at once to a channel.
    void setVolume(int32_t index);
    void spool_set() { spoolFile = soundfile; }
    void spool_clear() { spoolFile = rt::String(""); }

    static void registerClass();

private:
    std::set<std::string> warned_;  // the files that failed, each warned about once
};

}  // namespace player
