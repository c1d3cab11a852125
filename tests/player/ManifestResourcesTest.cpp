/*
 * Checks that initialising the manifest registers the build's bundle and library paths and picks
 * the libraries to preload, and that a preloader fed with those names makes their assets readable
 * by id. The paths, the names and the registered libraries are static state shared by the whole
 * process, so each test relies on the fixture's reset. The first test looks at that state
 * directly, and the second takes it through a real load from disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "demo/AssetSet.h"
#include "ManifestFixture.h"
#include "plat/Classes.h"
#include "plat/utils/AssetLibrary.h"
#include "plat/utils/Assets.h"
#include "plat/utils/Bytes.h"
#include "plat/utils/Preloader.h"
#include "player/entry/ManifestResources.h"
#include "runtime/Anon.h"
#include "runtime/Json.h"
#include "runtime/Registry.h"

namespace player {
namespace {

using plat::utils::Assets;
using rt::String;

struct ManifestResourcesTest : ManifestFixture {};

TEST_F(ManifestResourcesTest, InitRegistersTheBuildsLibraries) {
    // A null config leaves the root at "./", which then starts each registered path.
    ManifestResources::init(rt::Dynamic());
    EXPECT_EQ(ManifestResources::rootPath.str(), "./");
    EXPECT_EQ(rt::Json::stringify(rt::Dynamic(Assets::bundlePaths)).str(),
              R"({"vorpelline":"./lib/vorpelline.zip","loading":"./lib/loading.zip"})");
    EXPECT_EQ(rt::Json::stringify(rt::Dynamic(Assets::libraryPaths)).str(), R"({"default":"./manifest/default.json"})");
    // Stops the test here if the count is wrong, since the next lines index both elements.
    ASSERT_EQ(ManifestResources::preloadLibraryNames.size(), 2u);
    EXPECT_EQ(ManifestResources::preloadLibraryNames[0].str(), "loading");
    EXPECT_EQ(ManifestResources::preloadLibraryNames[1].str(), "default");

    // A root given without a closing slash gains one. With "default" already registered by hand,
    // the second init lists one name to preload instead of two.
    auto config = rt::make<rt::Anon>();
    config->set("rootPath", String("assets"));
    Assets::registerLibrary(String("default"), rt::make<plat::utils::AssetLibrary>());
    ManifestResources::init(rt::Dynamic(config));
    EXPECT_EQ(ManifestResources::rootPath.str(), "assets/");
    EXPECT_EQ(ManifestResources::preloadLibraryNames.size(), 1u);
    EXPECT_EQ(ManifestResources::preloadLibraries.size(), 1u);
}

// The build's layout in a fresh working directory: the preloader loads "loading" (a bundle) and
// "default" (a manifest), and their assets are reachable by id afterwards.
TEST_F(ManifestResourcesTest, PreloadsTheBuildLayoutFromTheWorkingDirectory) {
    // mkdtemp replaces the X characters in place, so the template has to be a writable string that
    // outlives the call.
    std::string tmpl = (std::filesystem::temp_directory_path() / "layout-XXXXXX").string();
    std::filesystem::path dir = mkdtemp(tmpl.data());
    demo::writeFile(dir / "lib/loading.zip", demo::Library("loading").add("msg", "TEXT", "hello").bundle());
    demo::writeFile(dir / "lib/vorpelline.zip", demo::Library("vorpelline").add("msg", "TEXT", "main").bundle());
    demo::writeFile(dir / "manifest/default.json",
                    R"({"assets":[{"id":"data/file.txt","path":"data/file.txt","type":"TEXT","preload":true}]})");
    demo::writeFile(dir / "manifest/data/file.txt", "data");  // paths are relative to the manifest's folder

    // The registered paths begin with "./", so the working directory must stay on the new tree
    // from init until load returns. It belongs to the whole process, so it is put back before the
    // folder is removed.
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    ManifestResources::init(rt::Dynamic());
    auto preloader = rt::make<plat::utils::Preloader>();
    int completions = 0;
    preloader->onComplete->add([&] { ++completions; });
    for (auto& name : ManifestResources::preloadLibraryNames) preloader->addLibraryName(name);
    preloader->load();  // no application window: the file pool reads inside the call
    std::filesystem::current_path(before);

    EXPECT_EQ(completions, 1);
    // The part before the colon names the library. An id without one is looked up in "default", so
    // the last two reads reach the same file.
    EXPECT_EQ(Assets::getText(String("loading:msg")).str(), "hello");
    EXPECT_EQ(Assets::getText(String("default:data/file.txt")).str(), "data");
    EXPECT_EQ(Assets::getText(String("data/file.txt")).str(), "data");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace player
