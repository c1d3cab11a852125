/*
 * Collects libraries and distinct names, then reports completion without loading any of them.
 */
#include "player/entry/StartupSeams.h"

#include "plat/app/Timer.h"

namespace player {

StartupPreloader::StartupPreloader()
    : onProgress(rt::make<plat::app::Event_Int_Int_Void>()), onComplete(rt::make<plat::app::Event_Void_Void>()) {}

void StartupPreloader::addLibrary(const rt::Dynamic& library) { libraries_.push_back(library); }

void StartupPreloader::addLibraryName(const rt::String& name) {
    for (const rt::String& n : names_)
        if (n == name) return;
    names_.push_back(name);
}

void StartupPreloader::load() {
    // The timer's function holds this reference, so the preloader stays alive until onComplete is
    // dispatched after the zero delay.
    rt::Ref<StartupPreloader> self(this);
    plat::app::Timer::delay([self] { self->onComplete->dispatch(); }, 0);
}

}  // namespace player
