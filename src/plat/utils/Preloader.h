#pragma once
// Loads the libraries needed before the application starts (objects with their `load`, then names
// through Assets.loadLibrary), adds their byte counts into one progress figure, and signals once.
#include <cstdint>
#include <utility>
#include <vector>

#include "plat/app/EventTypes.h"
#include "runtime/Anon.h"
#include "runtime/Array.h"
#include "runtime/String.h"

namespace plat::utils {

class AssetLibrary;

class Preloader : public rt::Object {
public:
    Preloader();

    bool complete = false;
    rt::Ref<app::Event_Void_Void> onComplete;
    rt::Ref<app::Event_Int_Int_Void> onProgress;
    int32_t bytesLoaded = 0;
    std::vector<std::pair<rt::Ref<AssetLibrary>, int32_t>> bytesLoadedCache;  // by library identity
    rt::Ref<rt::Anon> bytesLoadedCache2;
    int32_t bytesTotal = 0;
    rt::Ref<rt::Anon> bytesTotalCache;
    bool initLibraryNames = false;
    rt::Ref<rt::Array> libraries;
    rt::Ref<rt::Array> libraryNames;
    int32_t loadedLibraries = 0;
    bool loadedStage = false;
    bool preloadComplete = false;
    bool preloadStarted = false;
    bool simulateProgress = false;

    void addLibrary(const rt::Ref<AssetLibrary>& library);
    void addLibraryName(const rt::String& name);
    void load();
    void loadedAssetLibrary(const rt::String& name);
    void updateProgress();
    void start();
    void update(int32_t loaded, int32_t total);

    static void registerClass();

private:
    // Log.error from here, so the log names this class.
    void reportError(const rt::Dynamic& error);
    int32_t* cacheEntry(const rt::Ref<AssetLibrary>& library);
};

}  // namespace plat::utils
