/*
 * Runs the piece as a state machine over stageF. construct_ builds the scene and starts the
 * library load; AnimeCompelete then puts the loaded movie in clip and makes the stage clickable.
 * From there onEnterFrame reads frame numbers and labels to set stageF, and stageClick acts on the
 * state it finds. Frame scripts installed from the frame_sound keys of clipInfo pass songs to
 * mySound. The handlers use clip, StageButton, myLoading and clipInfo without null checks, so
 * construct_ has to succeed before they run.
 */
#include "player/Main.h"

#include <cmath>
#include <string>

#include "kite/Lib.h"
#include "kite/display/Bitmap.h"
#include "kite/display/BitmapData.h"
#include "kite/display/MovieClip.h"
#include "kite/display/SimpleButton.h"
#include "kite/display/Stage.h"
#include "kite/events/Event.h"
#include "kite/ui/MouseCursor.h"
#include "kite/utils/Assets.h"
#include "plat/app/Application.h"
#include "plat/app/Future.h"
#include "plat/ui/Window.h"
#include "plat/utils/Log.h"
#include "player/MyLoading.h"
#include "player/SongPlayer.h"
#include "player/_internal/FailureReport.h"
#include "player/_internal/FrameSoundData.h"
#include "player/_internal/Trace.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"
#include "runtime/Reflect.h"
#include "runtime/Thrown.h"

namespace player {


// Paths are built from these by plain joining, so the directories keep their closing slash: the
// data file becomes "data/vorpelline.dat".
const rt::String Main::id("vorpelline");
const rt::String Main::data_dir("data/");
const rt::String Main::sound_dir("data/audio/");
const rt::String Main::sound_exp(".ogg");

namespace {

void traceMain(int line, std::string_view message) { _internal::trace("Source/Main.cpp", line, message); }

}  // namespace

// Defined here, where the types behind the Ref members are complete; the header only
// forward-declares several of them.
Main::Main() = default;
Main::~Main() = default;

// The order in which children join myStage is their stacking order: the placeholder clip at index
// 0, myLoading at 1 and StageButton on top at 2. AnimeCompelete relies on these positions.
void Main::construct_() {
    myStage = rt::make<kite::display::Sprite>();
    addChild(myStage);
    clip = rt::make<kite::display::MovieClip>();
    myStage->addChild(clip);
    myLoading = rt::make<MyLoading>();
    myStage->addChild(myLoading);

    rt::Ref<plat::app::Future> load = kite::utils::Assets::loadLibrary(id);

    // The data file.
    std::string file = data_dir.str() + id.str() + ".dat";
    // Read before the rest because the hit area and the window take their size from it, and the
    // frame scripts later take their keys from clipInfo.
    _internal::FrameSoundData data = _internal::readFrameSoundData(kite::utils::Assets::getText(rt::String(file)).view(), file);
    basic_width = data.width;
    basic_height = data.height;
    clipInfo = data.clipInfo;
    if (!data.hasSongs)
        plat::utils::Log::warn(
            rt::Dynamic(rt::String("No songs in " + file + ": line 2 keys no frame to a song, so the piece plays silent")));

    // The button's art: child 1 of the loading animation as it stands on frame 5.
    rt::Ref<kite::display::MovieClip> animation = MyLoading::animation_();
    animation->gotoAndStop(rt::Dynamic(5));
    // getChildAt(1) needs two children, so a loading library without them ends construction with a
    // message that names the problem.
    if (animation->get_numChildren() < 2)
        rt::throwValue(rt::Dynamic(rt::String("Invalid loading library: child 1 of the loading clip is missing")));
    rt::Ref<kite::display::DisplayObject> picture = animation->getChildAt(1);
    picture->set_x(300);
    picture->set_y(200);
    // Set explicitly so that the button's art shows whatever visibility frame 5 gave this child.
    picture->set_visible(true);
    rt::Ref<kite::display::Sprite> art = rt::make<kite::display::Sprite>();
    art->addChild(picture);

    // The hit area: the design area, opaque.
    auto hit = rt::make<kite::display::Bitmap>(
        rt::make<kite::display::BitmapData>(basic_width, basic_height, true, static_cast<int32_t>(0xFF000000u)));
    // The hit bitmap spans basic_width by basic_height, so a click anywhere in the design area
    // counts, not just one on the picture.
    StageButton = rt::make<kite::display::SimpleButton>(art, nullptr, nullptr, hit);
    myStage->addChild(StageButton);
    StageButton->addEventListener("click", rt::bind(this, &Main::stageClick));

    mySound = rt::make<SongPlayer>();
    // Needs myLoading and StageButton, as it shows the one and hides the other, so it cannot move
    // above their creation.
    SecneLoading();

    // The window takes the design size before the resize listener is added, so an event sent
    // during this call does not reach Main::resize.
    if (auto application = rt::cast<plat::app::Application>(kite::Lib::get_application()))
        if (auto window = application->get_window()) window->resize(basic_width, basic_height);
    // A Main made alone by the by-name factory may have no stage yet; it then gets no resize
    // listener.
    if (stage) stage->addEventListener("resize", rt::bind(this, &Main::resize));

    // Listening last keeps the data file and the button ahead of the library's completion even when
    // the library is in already and its future runs the listener at once.
    load->onComplete(rt::bind(this, &Main::AnimeCompelete))
        ->onError(rt::bind(this, &Main::AnimeError))
        ->onProgress(rt::bind(this, &Main::AnimeProgress));
}

// ---- The main library's load

void Main::AnimeCompelete(rt::Dynamic) {
    traceMain(214, "!!! AnimeCompelete !!!");
    rt::Ref<kite::display::MovieClip> movie;
    // A thrown error and a null clip both end in AnimeError and return early, so stageF stays
    // LOADING and the button stays hidden.
    try {
        movie = kite::utils::Assets::getMovieClip(rt::String(id.str() + ":"));
    } catch (...) {
        AnimeError(plat::app::caughtValue_());
        return;
    }
    if (!movie) {
        AnimeError(rt::Dynamic(rt::String("No root movie clip")));
        return;
    }
    clip = movie;
    // Scripts are added to whatever clip holds, so this has to follow the assignment above, or
    // they would land on the placeholder.
    installFrameScripts_();
    clip->stop();
    clip->addEventListener("enterFrame", rt::bind(this, &Main::onEnterFrame));
    // The placeholder stays at index 0, so index 1 puts the movie above it but still below the
    // loading clip and the button.
    myStage->addChildAt(clip, 1);
    SecneLoading_ok();
}

// An error event carries its message in `text`; the library's loaders fail with the reader's or the
// registry's message as a bare string (or a thrown error object), which is the message itself. Either
// way the line says why the piece cannot start.
//
// The trace is the only word the listener would get, and the loading clip would wait for ever; so the
// reason is also told the listener (standard error, and a box where a desktop is), naming the file that
// could not be read when the registry kept one. The player stays in its loading state.
void Main::AnimeError(rt::Dynamic error) {
    rt::Dynamic text = error.isObject() ? rt::Reflect::field(error, "text") : rt::Dynamic();
    // An error object with no text field, or a null one, is reported as its own text instead.
    if (text.isNull()) text = error;
    traceMain(210, "!!! AnimeError : " + text.toString().str());
    std::string details = _internal::loadFailureDetails(id.view());
    _internal::tellListener(details.empty() ? text.toString().str() : details);
}

// The product is taken in double, so a loaded count above 21474836 does not overflow int32 when
// multiplied by 100. With 1 of 3 loaded the quotient 33.33 is floored to 33.
void Main::AnimeProgress(int32_t loaded, int32_t total) {
    // A manifest without sizes gives a total of 0.
    double percent = total > 0 ? std::floor(static_cast<double>(loaded) * 100.0 / total) : 0.0;
    traceMain(207, "!!! AnimeProgress : " + std::to_string(rt::num::truncToInt32(percent)));
}

// ---- The frame scripts

void Main::installFrameScripts_() {
    // Every keyed frame gets the same script, fSoundPlay, which works out from the clip's position
    // which song is due.
    for (const rt::Anon::Field& f : clipInfo->get("frame_sound").asAnon()->fields()) {
        traceMain(219, "f:" + f.name.str() + " add fSoundPlay()");
        clip->addFrameScript(_internal::frameIndexOf(f.name.view()), rt::bind(this, &Main::fSoundPlay));
    }
}

void Main::fSoundPlay() {
    traceMain(233, "[fSoundPlay]");
    // get_currentFrame counts from 1 and the keys from 0, so on frame 8 the song is looked up
    // under "7".
    int32_t index = clip->get_currentFrame() - 1;
    rt::Anon* frames = clipInfo->get("frame_sound").asAnon();
    std::string key = std::to_string(index);
    // A key that reads as this index without being its plain text ("007") finds no song.
    if (!frames->has(key)) {
        // insert reports true only for a new index, so a frame passed again in a loop or a restart
        // does not repeat the warning.
        if (warnedFrames_.insert(index).second)
            plat::utils::Log::warn(rt::Dynamic(rt::String("No song for frame index " + key)));
        return;
    }
    rt::String name = frames->get(key).toString();
    // The name "none" silences the current song; another name such as "a" becomes
    // "data/audio/a.ogg".
    if (name == "none") mySound->stop();
    else mySound->BGM(rt::String(sound_dir.str() + name.str() + sound_exp.str()));
}

// ---- Handlers

void Main::stageClick(kite::events::Event&) {
    traceMain(151, "[stageClick]" + std::string(nameOf(stageF)));
    switch (stageF) {
        case STAGE_F::LOADING_OK: SecneMovieStart(); break;
        case STAGE_F::END: SecenInit(); break;
        case STAGE_F::STOP:
            // Steps to the next frame and plays on only if that frame is labelled "play". Stopped
            // on 10, a click shows 11; without the label there stageF is left at STOP, and the
            // next click tries 12.
            clip->gotoAndStop(rt::Dynamic(clip->get_currentFrame() + 1));
            if (clip->get_currentFrameLabel() == "play") {
                StageButtonHide();
                clip->play();
                stageF = STAGE_F::MOVIE;
            }
            break;
        case STAGE_F::LOADING:
        case STAGE_F::MOVIE: break;
    }
}

void Main::onEnterFrame(kite::events::Event&) {
    rt::String label = clip->get_currentFrameLabel();
    int32_t current = clip->get_currentFrame();
    // Tested before the labels, so a "stop" or "loop" on this frame has no effect. With 100 frames
    // a pass ends on 99.
    if (current == clip->get_totalFrames() - 1) {
        // With a loop point the movie keeps running from it, yet stageF becomes END all the same,
        // so a click during the loop restarts the piece.
        if (loopF == -1) clip->stop();
        else clip->gotoAndPlay(rt::Dynamic(loopF));
        stageF = STAGE_F::END;
        StageButtonShow();
    } else if (label == "stop") {
        // stageClick steps off this frame before it sets MOVIE; an enterFrame on the same label
        // would set STOP again.
        clip->stop();
        stageF = STAGE_F::STOP;
        StageButtonShow();
    } else if (label == "loop") {
        // The last "loop" frame passed wins, and it holds until SecenInit clears it.
        loopF = current;
    }
}

void Main::resize(kite::events::Event&) {
    traceMain(277, "[Resize]");
    if (!stage || !stage->window) return;
    double w = stage->window->get_width(), h = stage->window->get_height();
    // The window's shorter side picks the scale, and the offsets below centre the scene. A 300 by
    // 300 design in an 800 by 600 window gets s = 2, x = 100 and y = 0.
    double s = w < h ? w / basic_width : h / basic_height;
    myStage->set_scaleX(s);
    myStage->set_scaleY(s);
    myStage->set_x((w - basic_width * s) * 0.5);
    myStage->set_y((h - basic_height * s) * 0.5);
}

// ---- Scenes

void Main::setCursor_(const char* name) {
    if (stage && stage->window) stage->window->set_cursor(kite::ui::MouseCursor_Impl_::toPlatCursor(rt::String(name)));
}

void Main::SecneLoading() {
    stageF = STAGE_F::LOADING;
    myLoading->set_visible(true);
    StageButton->set_visible(false);
    setCursor_("arrow");
    myLoading->loadingStart();
}

// Clicks count from here on, while the loading clip is still playing out; it stays visible until
// SecneMovieStart hides it.
void Main::SecneLoading_ok() {
    StageButton->set_visible(true);
    setCursor_("button");
    stageF = STAGE_F::LOADING_OK;
    myLoading->loadingNext();
}

void Main::SecneMovieStart() {
    StageButton->set_visible(false);
    setCursor_("arrow");
    myLoading->set_visible(false);
    // Set before the seek, so a state change made while gotoAndPlay runs is not overwritten.
    stageF = STAGE_F::MOVIE;
    clip->gotoAndPlay(rt::Dynamic(1));
}

// Clears what the last pass left behind: a stale loopF would send the new pass back to the old
// loop point, and a song still playing would run on into frame 1.
void Main::SecenInit() {
    traceMain(196, "[SecenInit]");
    loopF = -1;
    mySound->stop();
    SecneMovieStart();
}

// Like StageButtonHide, this leaves stageF alone; the callers set the state themselves.
void Main::StageButtonShow() {
    StageButton->set_visible(true);
    setCursor_("button");
}

void Main::StageButtonHide() {
    StageButton->set_visible(false);
    setCursor_("arrow");
}

// Creation by name goes through a factory because the constructor alone would leave clip,
// myLoading and the other references null.
void Main::registerClass() {
    rt::registerEnum<STAGE_F>();
    rt::ClassBuilder<Main, kite::display::Sprite>("Main")
        .factory([] {
            rt::Ref<Main> main = rt::make<Main>();
            main->construct_();
            return main;
        })
        .staticProperty("id", [] { return id; })
        .staticProperty("data_dir", [] { return data_dir; })
        .staticProperty("sound_dir", [] { return sound_dir; })
        .staticProperty("sound_exp", [] { return sound_exp; })
        .field("myLoading", &Main::myLoading)
        .field("myStage", &Main::myStage)
        .field("clip", &Main::clip)
        .field("stageF", &Main::stageF)
        .field("loopF", &Main::loopF)
        .field("mySound", &Main::mySound)
        .field("StageButton", &Main::StageButton)
        .field("clipInfo", &Main::clipInfo)
        .field("basic_width", &Main::basic_width)
        .field("basic_height", &Main::basic_height)
        .method("AnimeCompelete", &Main::AnimeCompelete)
        .method("AnimeError", &Main::AnimeError)
        .method("AnimeProgress", &Main::AnimeProgress)
        .method("stageClick", &Main::stageClick)
        .method("onEnterFrame", &Main::onEnterFrame)
        .method("resize", &Main::resize)
        .method("SecneLoading", &Main::SecneLoading)
        .method("SecneLoading_ok", &Main::SecneLoading_ok)
        .method("SecneMovieStart", &Main::SecneMovieStart)
        .method("SecenInit", &Main::SecenInit)
        .method("StageButtonShow", &Main::StageButtonShow)
        .method("StageButtonHide", &Main::StageButtonHide)
        .method("fSoundPlay", &Main::fSoundPlay);
}

}  // namespace player
