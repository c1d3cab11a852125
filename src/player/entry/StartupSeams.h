#pragma once
// Start-up's view of the asset layer: the build's library list and the preloader that start-up
// drives. The application shell has no preloader field yet, so start-up makes this one and it
// becomes the preloader the registry asks about (Preloader::current_).
#include "plat/utils/AssetLibrary.h"
#include "plat/utils/Preloader.h"
#include "player/entry/ManifestResources.h"

namespace player {

class StartupPreloader : public plat::utils::Preloader {
public:
    StartupPreloader() { current_ = rt::WeakRef<plat::utils::Preloader>(this); }
    using plat::utils::Preloader::addLibrary;
    void addLibrary(const rt::Dynamic& library) { addLibrary(library.as<plat::utils::AssetLibrary>()); }
};

}  // namespace player
