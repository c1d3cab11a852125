#pragma once
// SEAM: the asset layer's start-up services, which are not built yet. `ManifestResources` (the root
// path, the bundles and the manifest) registers nothing, and the preloader has nothing to load: its
// `load` completes at the first update of the loop, as the real preloader's completion arrives during a
// later update. The asset layer replaces both; the start-up calls them exactly as it will call theirs.
#include <vector>

#include "plat/app/EventTypes.h"

namespace player {

class ManifestResources {
public:
    static std::vector<rt::Dynamic> preloadLibraries;   // asset libraries already registered
    static std::vector<rt::String> preloadLibraryNames;  // names still to load
    static void init(const rt::Dynamic& config);
    static void reset_();
};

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
