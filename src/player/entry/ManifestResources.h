#pragma once
// The build's list of asset libraries: fixes the root path of the asset files, tells the registry
// where the two bundles and the default manifest lie, and fills the two preload lists that start-up
// hands to the preloader.
#include <vector>

#include "runtime/Dynamic.h"
#include "runtime/String.h"

namespace player {

class ManifestResources {
public:
    static std::vector<rt::Dynamic> preloadLibraries;    // libraries already registered
    static std::vector<rt::String> preloadLibraryNames;  // names still to load
    static rt::String rootPath;                          // ends in "/"

    static void init(const rt::Dynamic& config);
    static void reset_();
    // Registers "ManifestResources" with its statics and init by name.
    static void registerClass();
};

}  // namespace player
