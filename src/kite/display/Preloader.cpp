#include "kite/display/Preloader.h"

#include "kite/Lib.h"
#include "kite/display/MovieClip.h"
#include "kite/events/Event.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

Preloader::Preloader(rt::Ref<DisplayObject> display)
    : onComplete(rt::make<plat::app::Event_Void_Void>()), display(std::move(display)) {
    if (this->display) {
        this->display->addEventListener("unload", rt::bind(this, &Preloader::display_onUnload));
        if (rootClip()) rootClip()->addChild(this->display);
    }
}

void Preloader::update(int32_t, int32_t) {
    if (display) display->dispatchEvent(*rt::make<events::Event>("progress", true, true));
}

void Preloader::start() {
    ready = true;
    if (!display) {
        if (!complete) {
            complete = true;
            onComplete->dispatch();
        }
        return;
    }
    rt::Ref<Preloader> keep(this);
    rt::Ref<DisplayObject> d = display;
    if (d->dispatchEvent(*rt::make<events::Event>("complete", true, true)))
        d->dispatchEvent(*rt::make<events::Event>("unload", true, true));
}

void Preloader::display_onUnload(events::Event&) {
    rt::Ref<DisplayObject> d = display;
    if (!d) return;
    d->removeEventListener("unload", rt::bind(this, &Preloader::display_onUnload));
    if (rootClip() && d->parent == static_cast<DisplayObjectContainer*>(rootClip().get())) rootClip()->removeChild(d);
    display = nullptr;
    if (ready && !complete) {
        complete = true;
        onComplete->dispatch();
    }
}

void Preloader::registerClass() {
    rt::ClassBuilder<Preloader>("kite.display.Preloader")
        .field("onComplete", &Preloader::onComplete)
        .field("complete", &Preloader::complete)
        .field("display", &Preloader::display)
        .field("ready", &Preloader::ready)
        .method("update", &Preloader::update)
        .method("start", &Preloader::start);
    rt::ClassBuilder<DefaultPreloader>("kite.display.DefaultPreloader",
                                       rt::Registry::classOf<DisplayObjectContainer>())
        .constructor<>();
}

DefaultPreloader::DefaultPreloader() {
    addEventListener("complete", rt::bind(this, &DefaultPreloader::this_onComplete));
}

void DefaultPreloader::this_onComplete(events::Event& event) {
    event.preventDefault();
    removeEventListener("complete", rt::bind(this, &DefaultPreloader::this_onComplete));
    dispatchEvent(*rt::make<events::Event>("unload"));
}

}  // namespace kite::display
