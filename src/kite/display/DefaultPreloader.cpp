/*
 * Draws a loading bar halfway down the window, a faint track with a stronger bar inside it, and
 * fades both in while the bar grows with the bytes loaded. The constructor builds both shapes
 * invisible and fixes the fade times; being added to a stage starts the frame, progress and
 * completion listeners. Frames change the alpha and progress events the bar's scale, so neither
 * disturbs the other. Completion drops these listeners and ends in an UNLOAD event dispatched from
 * this object.
 */
#include "kite/display/DefaultPreloader.h"

#include <algorithm>

#include "kite/Lib.h"
#include "kite/display/Graphics.h"
#include "kite/display/LoaderInfo.h"
#include "kite/display/MovieClip.h"
#include "kite/display/Shape.h"
#include "kite/display/Stage.h"
#include "kite/events/Event.h"
#include "kite/events/ProgressEvent.h"
#include "plat/graphics/RenderContext.h"
#include "plat/ui/Window.h"
#include "runtime/Anon.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"

namespace kite::display {

namespace {

constexpr double kMargin = 30;        // the track starts here and is twice this narrower than the window
constexpr double kTrackHeight = 7;
constexpr double kInset = 2;          // of the bar inside the track, on every side
constexpr double kTrackAlpha = 0.07;
constexpr double kBarAlpha = 0.35;
constexpr int32_t kFadeDelay = 100;   // ms after construction
constexpr int32_t kFadeDuration = 1000;
// Compared with a luminosity from 0 to 255, since the three channel weights sum to 1.
constexpr double kLightThreshold = 70;

// Null while there is no root clip or the clip is on no stage; the getters below then return 0.
Stage* rootStage() {
    rt::Ref<MovieClip> root = rootClip();
    return root ? root->stage : nullptr;
}

}  // namespace

DefaultPreloader::DefaultPreloader() {
    const int32_t background = getBackgroundColor();
    const double r = (background >> 16) & 0xFF, g = (background >> 8) & 0xFF, b = background & 0xFF;
    // The decision follows the double sum: (10, 106, 42) is 70 in decimals but just under it here.
    const double luminosity = 0.299 * r + 0.587 * g + 0.114 * b;
    // Contrasts with the background: black gives luminosity 0 and so white shapes, white gives 255
    // and so black ones.
    const int32_t color = luminosity < kLightThreshold ? 0xFFFFFF : 0x000000;

    // An 800 by 600 window gives y 296.5 and a track 740 wide, with a bar of 736 by 3 inside. The
    // size is read once, here, so a later resize does not move the shapes.
    const double y = getHeight() * 0.5 - kTrackHeight / 2;
    const double width = getWidth() - 2 * kMargin;

    outline = rt::make<Shape>();
    outline->get_graphics().beginFill(color, kTrackAlpha);
    outline->get_graphics().drawRect(0, 0, width, kTrackHeight);
    outline->set_x(kMargin);
    outline->set_y(y);
    outline->set_alpha(0);
    addChild(outline);

    progress = rt::make<Shape>();
    progress->get_graphics().beginFill(color, kBarAlpha);
    progress->get_graphics().drawRect(0, 0, width - 2 * kInset, kTrackHeight - 2 * kInset);
    progress->set_x(kMargin + kInset);
    progress->set_y(y + kInset);
    // Drawn at full width, then scaled to nothing: the rectangle starts at the shape's own x of 0,
    // so the left edge stays put as the bar grows.
    progress->set_scaleX(0);
    progress->set_alpha(0);
    addChild(progress);

    // Timed from construction, not from being added to the stage: a preloader added after 1100 ms
    // is fully faded in on its first frame.
    startAnimation = Lib::getTimer() + kFadeDelay;
    endAnimation = startAnimation + kFadeDuration;

    addEventListener(events::Event::ADDED_TO_STAGE, rt::bind(this, &DefaultPreloader::this_onAddedToStage));
}

DefaultPreloader::~DefaultPreloader() = default;

int32_t DefaultPreloader::getBackgroundColor() {
    Stage* stage = rootStage();
    if (!stage || !stage->window || !stage->window->context || !stage->window->context->attributes) return 0;
    rt::Dynamic value = stage->window->context->attributes->get("background");
    // A string counts as no colour and gives 0, which the constructor takes as a dark background.
    return value.isString() ? 0 : value.toInt();
}

float DefaultPreloader::getHeight() {
    Stage* stage = rootStage();
    if (!stage) return 0;
    if (stage->window && stage->window->get_height() > 0) return static_cast<float>(stage->window->get_height());
    return static_cast<float>(stage->stageHeight);
}

float DefaultPreloader::getWidth() {
    Stage* stage = rootStage();
    if (!stage) return 0;
    if (stage->window && stage->window->get_width() > 0) return static_cast<float>(stage->window->get_width());
    return static_cast<float>(stage->stageWidth);
}

void DefaultPreloader::onInit() {
    addEventListener(events::Event::ENTER_FRAME, rt::bind(this, &DefaultPreloader::this_onEnterFrame));
}

void DefaultPreloader::onLoaded() {
    removeEventListener(events::Event::ENTER_FRAME, rt::bind(this, &DefaultPreloader::this_onEnterFrame));
    dispatchEvent(*rt::make<events::Event>(events::Event::UNLOAD, false, false));
}

void DefaultPreloader::onUpdate(int32_t bytesLoaded, int32_t bytesTotal) {
    // A total of zero or less leaves the bar empty, and loading past the total stops at full. For
    // 50 of 200 bytes the cast gives 0.25, where integer division would give 0.
    double fraction = bytesTotal <= 0 ? 0 : std::min(1.0, static_cast<double>(bytesLoaded) / bytesTotal);
    progress->set_scaleX(fraction);
}

void DefaultPreloader::this_onAddedToStage(events::Event&) {
    removeEventListener(events::Event::ADDED_TO_STAGE, rt::bind(this, &DefaultPreloader::this_onAddedToStage));
    onInit();
    auto info = rt::cast<LoaderInfo>(get_loaderInfo());
    // Shows what was loaded before the progress listener existed; without loader info, 0 of 0
    // gives an empty bar.
    onUpdate(info ? info->bytesLoaded : 0, info ? info->bytesTotal : 0);
    addEventListener(events::ProgressEvent::PROGRESS, rt::bind(this, &DefaultPreloader::this_onProgress));
    addEventListener(events::Event::COMPLETE, rt::bind(this, &DefaultPreloader::this_onComplete));
}

void DefaultPreloader::this_onComplete(events::Event& event) {
    event.preventDefault();
    removeEventListener(events::ProgressEvent::PROGRESS, rt::bind(this, &DefaultPreloader::this_onProgress));
    removeEventListener(events::Event::COMPLETE, rt::bind(this, &DefaultPreloader::this_onComplete));
    onLoaded();
}

void DefaultPreloader::this_onEnterFrame(events::Event&) {
    // At 600 ms after construction this is (600 - 100) / 1000 = 0.5. It is negative during the
    // initial delay and passes 1 after the fade, hence the clamp.
    double t = static_cast<double>(Lib::getTimer() - startAnimation) / (endAnimation - startAnimation);
    t = std::clamp(t, 0.0, 1.0);
    progress->set_alpha(t);
    outline->set_alpha(progress->get_alpha());
}

void DefaultPreloader::this_onProgress(events::Event& event) {
    auto* e = dynamic_cast<events::ProgressEvent*>(&event);
    if (!e) return;
    onUpdate(rt::num::truncToInt32(e->bytesLoaded), rt::num::truncToInt32(e->bytesTotal));
}

void DefaultPreloader::registerClass() {
    rt::ClassBuilder<DefaultPreloader, Sprite>("kite.display.DefaultPreloader")
        .constructor<>()
        .field("endAnimation", &DefaultPreloader::endAnimation)
        .field("outline", &DefaultPreloader::outline)
        .field("progress", &DefaultPreloader::progress)
        .field("startAnimation", &DefaultPreloader::startAnimation)
        .method("getBackgroundColor", &DefaultPreloader::getBackgroundColor)
        .method("getHeight", &DefaultPreloader::getHeight)
        .method("getWidth", &DefaultPreloader::getWidth)
        .method("onInit", &DefaultPreloader::onInit)
        .method("onLoaded", &DefaultPreloader::onLoaded)
        .method("onUpdate", &DefaultPreloader::onUpdate)
        .method("this_onAddedToStage", &DefaultPreloader::this_onAddedToStage)
        .method("this_onComplete", &DefaultPreloader::this_onComplete)
        .method("this_onEnterFrame", &DefaultPreloader::this_onEnterFrame)
        .method("this_onProgress", &DefaultPreloader::this_onProgress);
}

}  // namespace kite::display
