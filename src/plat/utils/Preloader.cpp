/*
 * Loads a set of asset libraries, then a set known only by name, and reports bytes and completion
 * on the way. load starts the first set; each finished load goes through loadedAssetLibrary, which
 * raises loadedLibraries and calls updateProgress. That starts the names once the first set is in,
 * and dispatches onComplete when the count covers both. The byte figures are running sums, to
 * which listeners add only the difference from the amount last seen for their library.
 */
#include "plat/utils/Preloader.h"

#include <algorithm>
#include <string>

#include "plat/app/Future.h"
#include "plat/utils/AssetLibrary.h"
#include "plat/utils/Assets.h"
#include "plat/utils/Log.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"
#include "runtime/Registry.h"

namespace plat::utils {

namespace {

// Library totals are declared sizes from manifests: a sum past the 32-bit range stops at its limit.
int32_t plusTruncated(int32_t count, double amount) { return rt::num::truncToInt32(count + amount); }

}  // namespace

Preloader::Preloader()
    : onComplete(rt::make<app::Event_Void_Void>()), onProgress(rt::make<app::Event_Int_Int_Void>()),
      bytesLoadedCache2(rt::make<rt::Anon>()), bytesTotalCache(rt::make<rt::Anon>()),
      libraries(rt::make<rt::Array>()), libraryNames(rt::make<rt::Array>()) {
    onProgress->add(rt::bind(this, &Preloader::update));
}

// Null means no progress has been seen yet, which callers count as 0. The pointer goes into a
// vector, so it holds only until the next entry is appended.
int32_t* Preloader::cacheEntry(const rt::Ref<AssetLibrary>& library) {
    for (auto& e : bytesLoadedCache)
        if (e.first == library) return &e.second;
    return nullptr;
}

void Preloader::addLibrary(const rt::Ref<AssetLibrary>& library) { libraries->push(rt::Dynamic(library)); }

void Preloader::addLibraryName(const rt::String& name) {
    // A repeated name would be counted twice in the totals while sharing one entry in the caches
    // keyed by name.
    for (auto& n : libraryNames->items)
        if (n == rt::Dynamic(name)) return;
    libraryNames->push(name);
}

void Preloader::load() {
    rt::Ref<Preloader> keep(this);
    // The listeners hold this preloader and its libraries weakly: a library keeps its failed (or
    // never-ending) load's future, and a strong hold there would make a cycle through `libraries`.
    rt::WeakRef<Preloader> weak(this);
    for (auto& l : libraries->items)
        if (auto library = l.as<AssetLibrary>()) bytesTotal = plusTruncated(bytesTotal, library->bytesTotal);
    // Held one short while the loop runs: if two libraries finish at once the count goes -1, 0, 1
    // and does not reach the length, so the names cannot start before their share is in
    // bytesTotal. The increment after the loop makes it 2.
    loadedLibraries = -1;
    preloadStarted = false;
    for (int32_t i = 0; i < libraries->length(); ++i) {
        auto library = libraries->get(i).as<AssetLibrary>();
        if (!library) {
            loadedAssetLibrary(rt::String());  // nothing to load (a null added by name): done at once
            continue;
        }
        Log::verbose(rt::String("Preloading asset library"));
        rt::Ref<app::Future> f = library->load();
        rt::WeakRef<AssetLibrary> weakLibrary(library);
        f->onProgress([weak, weakLibrary](int32_t loaded, int32_t) {
            rt::Ref<Preloader> self = weak.lock();
            rt::Ref<AssetLibrary> library = weakLibrary.lock();
            if (!self || !library) return;
            int32_t* entry = self->cacheEntry(library);
            // loaded is cumulative, so only the growth is added: reports of 300 and then 500 add
            // 300 and 200. Subtracting in double keeps the difference from overflowing.
            self->bytesLoaded = plusTruncated(self->bytesLoaded, double(loaded) - (entry ? *entry : 0));
            if (entry) *entry = loaded;
            else self->bytesLoadedCache.emplace_back(library, loaded);
            if (!self->simulateProgress) self->onProgress->dispatch(self->bytesLoaded, self->bytesTotal);
        });
        f->onComplete([weak, weakLibrary](rt::Dynamic) {
            rt::Ref<Preloader> self = weak.lock();
            if (!self) return;
            // Counted even without the library (dropped from `libraries` by name), so completion comes.
            rt::Ref<AssetLibrary> library = weakLibrary.lock();
            int32_t* entry = library ? self->cacheEntry(library) : nullptr;
            // Settles the library at its declared size, the amount it put into bytesTotal: 500
            // seen of 800 adds 300, and 900 seen takes 100 off.
            self->bytesLoaded = plusTruncated(self->bytesLoaded, double(library ? library->bytesTotal : 0) - (entry ? *entry : 0));
            self->loadedAssetLibrary(rt::String());
        });
        f->onError([weak](rt::Dynamic e) {
            // An error is reported but not counted, so loadedLibraries stays below the length and
            // neither the names nor onComplete follow from it.
            if (rt::Ref<Preloader> self = weak.lock()) self->reportError(e);
        });
    }
    // Each name counts as 200 until its first usable progress report gives a real total.
    bytesTotal = plusTruncated(bytesTotal, 200.0 * libraryNames->length());
    ++loadedLibraries;
    preloadStarted = true;
    // Needed even when no load has finished: with no libraries, this is the call that starts the
    // names.
    updateProgress();
}

void Preloader::reportError(const rt::Dynamic& error) { Log::error(error); }

void Preloader::updateProgress() {
    rt::Ref<Preloader> keep(this);
    rt::WeakRef<Preloader> weak(this);
    if (!simulateProgress) onProgress->dispatch(bytesLoaded, bytesTotal);
    if (loadedLibraries == libraries->length() && !initLibraryNames) {
        // Set before the loop: a progress listener that calls updateProgress while the count still
        // equals the number of libraries would otherwise start the names again.
        initLibraryNames = true;
        for (int32_t i = 0; i < libraryNames->length(); ++i) {
            rt::String name = libraryNames->get(i).toString();
            Log::verbose(rt::String("Preloading asset library: " + name.str()));
            rt::Ref<app::Future> f = Assets::loadLibrary(name);
            f->onProgress([weak, name](int32_t loaded, int32_t total) {
                rt::Ref<Preloader> self = weak.lock();
                if (!self || total <= 0) return;
                if (!self->bytesTotalCache->has(name.view())) {
                    // The first usable total replaces the placeholder of 200, so a total of 1000
                    // adds 800. Later reports do not change it.
                    self->bytesTotalCache->set(name, total);
                    self->bytesTotal = plusTruncated(self->bytesTotal, double(total) - 200);
                }
                int32_t amount = std::min(loaded, total);
                int32_t seen = self->bytesLoadedCache2->has(name.view()) ? self->bytesLoadedCache2->get(name.view()).toInt() : 0;
                self->bytesLoaded = plusTruncated(self->bytesLoaded, double(amount) - seen);
                self->bytesLoadedCache2->set(name, amount);
                if (!self->simulateProgress) self->onProgress->dispatch(self->bytesLoaded, self->bytesTotal);
            });
            f->onComplete([weak, name](rt::Dynamic) {
                rt::Ref<Preloader> self = weak.lock();
                if (!self) return;
                // Without a usable progress report the placeholder stands as the full size, so 200
                // is added and the name's share of both sums agrees.
                int32_t full = self->bytesTotalCache->has(name.view()) ? self->bytesTotalCache->get(name.view()).toInt() : 200;
                int32_t seen = self->bytesLoadedCache2->has(name.view()) ? self->bytesLoadedCache2->get(name.view()).toInt() : 0;
                self->bytesLoaded = plusTruncated(self->bytesLoaded, double(full) - seen);
                self->loadedAssetLibrary(name);
            });
            f->onError([weak](rt::Dynamic e) {
                if (rt::Ref<Preloader> self = weak.lock()) self->reportError(e);
            });
        }
    }
    // With simulateProgress on, onComplete is dispatched neither from here nor from start.
    if (simulateProgress || loadedLibraries != libraries->length() + libraryNames->length()) return;
    if (!preloadComplete) {
        preloadComplete = true;
        Log::verbose(rt::String("Preload complete"));
    }
    if (!complete) {
        // Set before the dispatch, so a listener that calls start or updateProgress does not fire
        // onComplete a second time.
        complete = true;
        onComplete->dispatch();
    }
}

void Preloader::loadedAssetLibrary(const rt::String& name) {
    int32_t previous = loadedLibraries++;
    // While load is in its loop the count runs one short, so the first finish has previous -1 and
    // shows 1. After load's increment the count is true, and previous 0 shows 1 as well.
    int32_t shown = preloadStarted ? previous + 1 : previous + 2;
    int32_t total = libraryNames->length() + libraries->length();
    std::string count = " [" + std::to_string(shown) + "/" + std::to_string(total) + "]";
    if (!name.isNull()) Log::verbose(rt::String("Loaded asset library: " + name.str() + count));
    else Log::verbose(rt::String("Loaded asset library" + count));
    updateProgress();
}

void Preloader::start() {
    // updateProgress sets both flags in one pass, so this dispatches only when the fields were
    // changed from outside, such as complete being cleared by name.
    if (!preloadComplete || complete || simulateProgress) return;
    complete = true;
    onComplete->dispatch();
}

void Preloader::update(int32_t, int32_t) {}

void Preloader::registerClass() {
    using P = Preloader;
    rt::ClassBuilder<P>("plat.utils.Preloader")
        .constructor<>()
        .field("complete", &P::complete)
        .field("onComplete", &P::onComplete)
        .field("onProgress", &P::onProgress)
        .field("bytesLoaded", &P::bytesLoaded)
        .field("bytesLoadedCache2", &P::bytesLoadedCache2)
        .field("bytesTotal", &P::bytesTotal)
        .field("bytesTotalCache", &P::bytesTotalCache)
        .field("initLibraryNames", &P::initLibraryNames)
        .field("libraries", &P::libraries)
        .field("libraryNames", &P::libraryNames)
        .field("loadedLibraries", &P::loadedLibraries)
        .field("loadedStage", &P::loadedStage)
        .field("preloadComplete", &P::preloadComplete)
        .field("preloadStarted", &P::preloadStarted)
        .field("simulateProgress", &P::simulateProgress)
        .method("addLibrary", &P::addLibrary)
        .method("addLibraryName", &P::addLibraryName)
        .method("load", &P::load)
        .method("loadedAssetLibrary", &P::loadedAssetLibrary)
        .method("updateProgress", &P::updateProgress)
        .method("start", &P::start)
        .method("update", &P::update);
}

}  // namespace plat::utils
