#pragma once
// The player: the root sprite of the piece. It loads the main animation library behind the loading
// clip, reads the data file, offers the stage button, plays the movie with songs keyed to its frames,
// pauses on "stop", marks "loop", resumes on "play", ends a pass on the next-to-last frame, and fits
// its scene to the window on every resize.
//
// The constructor sets fields only; the body runs in construct_(), which the document calls once it
// sits on the stage (the by-name factory runs it on a Main made alone).
#include <set>

#include "kite/display/Sprite.h"
#include "player/STAGE_F.h"
#include "runtime/Anon.h"

namespace kite::display {
class MovieClip;
class SimpleButton;
}  // namespace kite::display
namespace kite::events {
class Event;
}

namespace player {

class MyLoading;
class SongPlayer;

class Main : public kite::display::Sprite {
public:
    static const rt::String id;         // the main library; also names the data file
    static const rt::String data_dir;
    static const rt::String sound_dir;
    static const rt::String sound_exp;

    Main();
    ~Main() override;

    rt::Ref<MyLoading> myLoading;
    rt::Ref<kite::display::Sprite> myStage;  // the whole scene: what resizing scales and moves
    rt::Ref<kite::display::MovieClip> clip;  // a placeholder, then the main movie clip
    STAGE_F stageF = STAGE_F::LOADING;
    int32_t loopF = -1;                      // frame of the loop point, -1 for none
    rt::Ref<SongPlayer> mySound;
    rt::Ref<kite::display::SimpleButton> StageButton;
    rt::Ref<rt::Anon> clipInfo;              // width, height, frame_sound: the data file
    int32_t basic_width = 300;               // the design size
    int32_t basic_height = 300;

    // The player's construction. Throws what the data file or the loading library gets wrong.
    void construct_();

    // ---- The main library's load
    void AnimeCompelete(rt::Dynamic library);
    void AnimeError(rt::Dynamic error);
    void AnimeProgress(int32_t loaded, int32_t total);

    // ---- Handlers
    void stageClick(kite::events::Event& event);
    void onEnterFrame(kite::events::Event& event);
    void resize(kite::events::Event& event);

    // ---- Scenes
    void SecneLoading();
    void SecneLoading_ok();
    void SecneMovieStart();
    void SecenInit();
    void StageButtonShow();
    void StageButtonHide();

    // The frame script of every keyed frame: hands the frame's song to the song player.
    void fSoundPlay();

    static void registerClass();

private:
    void setCursor_(const char* name);
    void installFrameScripts_();
    std::set<int32_t> warnedFrames_;  // keyed frames without a song of their own, warned about once
};

}  // namespace player
