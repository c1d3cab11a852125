/*
 * Settles, ahead of preloading, where asset files are looked for and which libraries have to be
 * loaded. init fixes rootPath first because the bundle and manifest paths it registers are built
 * from it, then sorts the two library names by whether the registry has them already.
 */
#include "player/entry/ManifestResources.h"

#include "plat/utils/AssetLibrary.h"
#include "plat/utils/Assets.h"
#include "runtime/Anon.h"
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Reflect.h"

namespace player {

using plat::utils::Assets;

std::vector<rt::Dynamic> ManifestResources::preloadLibraries;
std::vector<rt::String> ManifestResources::preloadLibraryNames;
rt::String ManifestResources::rootPath;

void ManifestResources::init(const rt::Dynamic& config) {
    // Emptied so that a second init does not list a library twice.
    preloadLibraries.clear();
    preloadLibraryNames.clear();
    rootPath = rt::String();
    if (!config.isNull() && rt::Reflect::hasField(config, "rootPath")) {
        rt::Dynamic value = rt::Reflect::field(config, "rootPath");
        // A rootPath of "assets" becomes "assets/" and gives "assets/lib/loading.zip"; a field
        // that is present but null is read as the text "null".
        std::string root = value.isNull() ? std::string("null") : value.toString().str();
        if (!root.ends_with('/')) root += '/';
        rootPath = rt::String(root);
    }
    // Still null when the config is null or has no rootPath field.
    if (rootPath.isNull()) rootPath = rt::String("./");
    std::string root = rootPath.str();
    // The player's asset folder: no file of its libraries is read outside it.
    Assets::folder_ = rootPath;
    Assets::bundlePaths->set(rt::String("vorpelline"), rt::String(root + "lib/vorpelline.zip"));
    Assets::bundlePaths->set(rt::String("loading"), rt::String(root + "lib/loading.zip"));
    Assets::libraryPaths->set(rt::String("default"), rt::String(root + "manifest/default.json"));
    // The order matters: loading precedes default when both land in the same list.
    for (const char* name : {"loading", "default"}) {
        if (Assets::hasLibrary(rt::String(name))) preloadLibraries.push_back(rt::Dynamic(Assets::getLibrary(rt::String(name))));
        else preloadLibraryNames.push_back(rt::String(name));
    }
}

void ManifestResources::reset_() {
    preloadLibraries.clear();
    preloadLibraryNames.clear();
    rootPath = rt::String();
}

namespace {
struct ManifestResourcesTag : rt::Object {};
}  // namespace

void ManifestResources::registerClass() {
    rt::ClassBuilder<ManifestResourcesTag> b("ManifestResources");
    b.staticMethod("init", &ManifestResources::init)
        .staticField("rootPath", &rootPath)
        .staticProperty("preloadLibraries", &preloadLibraries)
        .staticProperty("preloadLibraryNames", &preloadLibraryNames);
}

}  // namespace player
