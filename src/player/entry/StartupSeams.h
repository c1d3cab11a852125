#pragma once
// SEAM: start-up's preloader. plat::utils::Preloader is built (and loads what ManifestResources lists),
// but the build's demo assets do not exist yet, so start-up keeps this stand-in: its `load` completes at
// the first update of the loop. Once the assets are generated, derive it from plat::utils::Preloader
// (setting Preloader::current_) in place of this body.
#include <vector>

#include "plat/app/EventTypes.h"
#include "player/entry/ManifestResources.h"

namespace player {

class StartupPreloader : public rt::Object {
public:
    StartupPreloader();
    rt::Ref<plat::app::Event_Int_Int_Void> onProgress;
    rt::Ref<plat::app::Event_Void_Void> onComplete;
    void addLibrary(const rt::Dynamic& library);
    void addLibraryName(const rt::String& name);
    void load();

private:
    std::vector<rt::Dynamic> libraries_;
    std::vector<rt::String> names_;
};

}  // namespace player
