/*
 * Carries loading progress from the platform to the main loader info and an optional display, then
 * decides when start-up is over. update() may run many times; start() marks loading as done and
 * sends "complete" and, unless that is cancelled, "unload". display_onUnload takes the display
 * away and fires onComplete. The ready and complete flags tie these together, so that onComplete
 * waits for both the load and the display and fires once.
 */
#include "kite/display/Preloader.h"

#include "kite/display/LoaderInfo.h"
#include "kite/display/MovieClip.h"
#include "kite/display/Sprite.h"
#include "kite/display/Stage.h"
#include "kite/events/Event.h"
#include "kite/events/ProgressEvent.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

namespace {

// The program's loader info, reached through the root clip while it is on a stage; null otherwise.
rt::Ref<LoaderInfo> mainLoaderInfo() {
    rt::Ref<MovieClip> root = rootClip();
    return root ? rt::cast<LoaderInfo>(root->get_loaderInfo()) : nullptr;
}

}  // namespace

Preloader::Preloader(rt::Ref<Sprite> display)
    : onComplete(rt::make<plat::app::Event_Void_Void>()), display(std::move(display)) {
    // Without a display there is nothing to wait for, and start() fires onComplete itself.
    if (!this->display) return;
    this->display->addEventListener(events::Event::UNLOAD, rt::bind(this, &Preloader::display_onUnload));
    if (rt::Ref<MovieClip> root = rootClip()) root->addChild(this->display);
}

Preloader::~Preloader() = default;

void Preloader::update(int32_t loaded, int32_t total) {
    // Listeners may drop the last outside reference to this object, so it holds itself until the
    // method ends.
    rt::Ref<Preloader> keep(this);
    if (rt::Ref<LoaderInfo> info = mainLoaderInfo()) info->update_(loaded, total);
    if (rt::Ref<Sprite> d = display)
        d->dispatchEvent(*rt::make<events::ProgressEvent>(events::ProgressEvent::PROGRESS, true, true, loaded, total));
}

void Preloader::start() {
    rt::Ref<Preloader> keep(this);
    // Set before "complete" is sent: a display that unloads itself inside that event then passes
    // the ready test in display_onUnload and finishes start-up at once.
    ready = true;
    if (rt::Ref<LoaderInfo> info = mainLoaderInfo()) info->complete_();
    if (rt::Ref<Sprite> d = display) {
        auto event = rt::make<events::Event>(events::Event::COMPLETE, true, true);
        d->dispatchEvent(*event);
        // A display that unloaded itself during "complete" is gone: nothing more is sent.
        if (!event->isDefaultPrevented() && display)
            display->dispatchEvent(*rt::make<events::Event>(events::Event::UNLOAD, false, false));
    } else if (!complete) {
        // Reached when there was no display or it unloaded before loading ended; the flag keeps a
        // second start() from firing again.
        complete = true;
        onComplete->dispatch();
    }
}

void Preloader::display_onUnload(events::Event&) {
    rt::Ref<Preloader> keep(this);
    if (rt::Ref<Sprite> d = display) {
        d->removeEventListener(events::Event::UNLOAD, rt::bind(this, &Preloader::display_onUnload));
        rt::Ref<MovieClip> root = rootClip();
        if (root && d->parent == root.get()) root->removeChild(d);
        if (root && root->stage) root->stage->set_focus(nullptr);
        // Cleared after the removal, so a second "unload" skips this block.
        display = nullptr;
    }
    // An "unload" that comes before start() just removes the display, and start() fires onComplete
    // later.
    if (ready && !complete) {
        complete = true;
        onComplete->dispatch();
    }
}

void Preloader::registerClass() {
    rt::ClassBuilder<Preloader>("kite.display.Preloader")
        .constructor<rt::Ref<Sprite>>(rt::defaults(rt::Ref<Sprite>()))
        .field("onComplete", &Preloader::onComplete)
        .field("complete", &Preloader::complete)
        .field("display", &Preloader::display)
        .field("ready", &Preloader::ready)
        .method("update", &Preloader::update)
        .method("start", &Preloader::start)
        .method("display_onUnload", &Preloader::display_onUnload);
}

}  // namespace kite::display
