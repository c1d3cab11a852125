/*
 * Exercises the static Assets registry, its cache and the Preloader that fills the registry with
 * libraries. Tests put libraries behind Assets, from memory or from manifests in a temporary
 * directory, then look up ids of the form library:asset or follow a load through its future and
 * signals. Loads that touch files finish later, so a test either settles the future or pumps the
 * application's update signal until a condition holds. Assets and Log keep static state between
 * calls, which is why the order of registering, loading and unloading matters inside a test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "Settling.h"
#include "TempDir.h"
#include "plat/app/Application.h"
#include "plat/app/Future.h"
#include "plat/app/Promise.h"
#include "plat/ui/Window.h"
#include "plat/graphics/Image.h"
#include "plat/utils/AssetCache.h"
#include "plat/utils/AssetLibrary.h"
#include "plat/utils/AssetManifest.h"
#include "plat/utils/Assets.h"
#include "plat/utils/Bytes.h"
#include "plat/utils/Log.h"
#include "plat/utils/Preloader.h"

namespace plat::utils {
namespace {

using plat::testing_::thrownText;
using rt::Dynamic;
using rt::String;

// gtest builds a new fixture object for every test, so `dir` is made anew each time and files
// written by one test are not in the next one's directory.
struct AssetsTest : plat::testing_::Settling {
    plat::testing_::TempDir dir;
    void TearDown() override {
        // Both settings are static and tests here change them: one raises the level to VERBOSE,
        // another turns throwing off. Left that way, a later test that expects a thrown error text
        // would see it printed instead.
        Log::level = LogLevel::INFO;
        Log::throwErrors = true;
        Settling::TearDown();
    }
    // Dispatches an update tick of 1 until `done` returns true, at most 5000 times with a 1 ms
    // pause after each, so a load that never ends cannot hang the test. It says nothing when it
    // gives up; the caller must check the condition again itself.
    template <class F>
    void pump(F done) {
        for (int i = 0; i < 5000 && !done(); ++i) {
            application->onUpdate->dispatch(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Builds a library with a single TEXT asset whose text already sits in the entry's cached
    // slot, so getText can answer without a path or a file.
    static rt::Ref<AssetLibrary> textLibrary(const char* id, const char* text) {
        auto lib = rt::make<AssetLibrary>();
        lib->entry(String(id)).type = String("TEXT");
        lib->entry(String(id)).cached[AssetEntry::CachedText] = rt::Dynamic(String(text));
        return lib;
    }
};

TEST_F(AssetsTest, IdsLibrariesAndErrors) {
    Assets::registerLibrary(String("default"), textLibrary("f", "F"));
    Assets::registerLibrary(String("a"), textLibrary("b:c", "BC"));
    EXPECT_EQ(Assets::getText(String("default:f")).str(), "F");
    // An id without a colon is looked up in the library registered as "default", so this finds the
    // same asset as the line above.
    EXPECT_EQ(Assets::getText(String("f")).str(), "F");
    // The id is split at its first colon only: library "a", asset "b:c".
    EXPECT_EQ(Assets::getText(String("a:b:c")).str(), "BC");
    // The running application's preloader has not completed yet, then completes with nothing queued.
    EXPECT_EQ(thrownText([] { Assets::getText(String("x:y")); }),
              "[plat.utils.Assets] ERROR: There is no asset library named \"x\", or it is not yet preloaded");
    // The same lookup is made before and after completion because the message depends on it: the
    // hint about preloading is dropped once the preloader is done.
    application->get_preloader()->load();
    EXPECT_EQ(thrownText([] { Assets::getText(String("x:y")); }),
              "[plat.utils.Assets] ERROR: There is no asset library named \"x\"");
    // With no colon the default library is found, so the complaint is about the asset and its
    // type, not about a library.
    EXPECT_EQ(thrownText([] { Assets::getText(String("nope")); }),
              "[plat.utils.Assets] ERROR: There is no TEXT asset with an ID of \"nope\"");

    Assets::registerLibrary(String("lib"), textLibrary("x", "X"));
    Assets::unloadLibrary(String("lib"));
    EXPECT_FALSE(Assets::hasLibrary(String("lib")));
    EXPECT_TRUE(Assets::hasLibrary(String("")));

    // A library class that is not registered: the warning, then the registry's refusal.
    dir.file("x", R"({"libraryType":"no.Such"})");
    ::testing::internal::CaptureStdout();
    // No library is registered under this path, so the string itself is used to find the manifest.
    // Output stays captured until the future has settled, because the warning is printed at some
    // point during the load.
    auto f = Assets::loadLibrary(String((dir.path / "x").string()));
    settle(f);
    std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("[plat.utils.AssetLibrary] WARNING: Could not find library type: no.Such"), std::string::npos);
    EXPECT_EQ(f->error.toString().str(), "Cannot open library \"" + (dir.path / "x").string() + "\"");
    // A manifest that does not exist fails the future; nothing is thrown out of loadLibrary
    // itself.
    auto missing = Assets::loadLibrary(String((dir.path / "none").string()));
    settle(missing);
    EXPECT_TRUE(missing->isError);
}

TEST_F(AssetsTest, CacheAndSymbols) {
    auto cache = rt::make<AssetCache>();
    EXPECT_EQ(cache->version, 301173);
    EXPECT_TRUE(cache->enabled);
    auto image = rt::make<graphics::Image>();
    cache->set(String("lib:x"), String("IMAGE"), rt::Dynamic(image));
    // A plain string is accepted as a FONT value, while the null IMAGE further down is refused
    // with an error.
    cache->set(String("library:y"), String("FONT"), String("any font value"));
    cache->set(String("x"), String("IMAGE"), rt::Dynamic(image));
    EXPECT_TRUE(cache->exists(String("lib:x")));
    // The second argument narrows the question to one type: the id is there as an IMAGE, so asking
    // for TEXT gives false.
    EXPECT_FALSE(cache->exists(String("lib:x"), String("TEXT")));
    EXPECT_EQ(thrownText([&] { cache->set(String("t"), String("TEXT"), String("v")); }), "TEXT assets are not cachable");
    EXPECT_EQ(thrownText([&] { cache->set(String("t"), String("IMAGE"), rt::Dynamic()); }),
              "Cannot cache non-Image asset: null as Image");
    // The argument is a bare prefix, and its colon matters: "library:y" does not begin with
    // "lib:", though it does begin with "lib".
    cache->clear(String("lib:"));
    EXPECT_FALSE(cache->exists(String("lib:x")));
    EXPECT_TRUE(cache->exists(String("library:y")));
    EXPECT_TRUE(cache->exists(String("x")));
    cache->clear();
    EXPECT_FALSE(cache->exists(String("x")));

    Assets::registerLibrary(String("a"), rt::make<AssetLibrary>());
    // The library must be registered first, since the symbol looks it up by the part before the
    // first colon.
    auto symbol = rt::make<LibrarySymbol>(String("a:b:c"));
    EXPECT_EQ(symbol->libraryName.str(), "a");
    EXPECT_EQ(symbol->symbolName.str(), "b:c");
    EXPECT_TRUE(symbol->library);
    EXPECT_EQ(rt::make<LibrarySymbol>(String("f"))->libraryName.str(), "");

    // Unloading "lib" drops its prefixed entries only; a missing image file caches nothing.
    auto lib = rt::make<AssetLibrary>();
    lib->entry(String("x")).type = String("IMAGE");
    lib->entry(String("x")).cached[AssetEntry::CachedImage] = rt::Dynamic(image);
    lib->entry(String("gone")).type = String("IMAGE");
    lib->entry(String("gone")).path = String((dir.path / "gone.png").string());
    Assets::registerLibrary(String("lib"), lib);
    // One library under two names: after "lib" is unloaded, "default" must still serve the lookup
    // of "gone" below.
    Assets::registerLibrary(String("default"), lib);
    // The image has no buffer from here on, yet the cache still reports it under "x" later: being
    // present does not depend on pixel data.
    image->buffer = nullptr;
    Assets::cache->set(String("lib:x"), String("IMAGE"), rt::Dynamic(image));
    Assets::cache->set(String("x"), String("IMAGE"), rt::Dynamic(image));
    Assets::unloadLibrary(String("lib"));
    EXPECT_FALSE(Assets::cache->exists(String("lib:x")));
    EXPECT_TRUE(Assets::cache->exists(String("x")));
    // The entry exists and has the right type, so there is no error about an unknown asset. Its
    // file was never written, and the result is null.
    EXPECT_TRUE(Assets::getImage(String("gone")).isNull());
    EXPECT_FALSE(Assets::cache->exists(String("gone")));
}

TEST_F(AssetsTest, PreloaderLoadsNamesAndCompletesOnce) {
    auto empty = rt::make<Preloader>();
    std::string log;
    empty->onProgress->add([&](int32_t a, int32_t b) { log += std::to_string(a) + "/" + std::to_string(b) + " "; });
    empty->onComplete->add([&] { log += "done"; });
    // With nothing queued, load sends one progress report of 0/0 and then completes, all before it
    // returns.
    empty->load();
    EXPECT_EQ(log, "0/0 done");

    dir.file("a.txt", "AAAA");
    // The asset path is relative and is found beside the manifest, as the text read at the end of
    // the test shows.
    dir.file("loading.json", R"({"assets":[{"id":"a","path":"a.txt","type":"TEXT","size":100,"preload":true}]})");
    dir.file("default.json", R"({"assets":[]})");
    // The preloader is given names only; this map tells where the manifest for each name lies, so
    // it has to be filled before load.
    Assets::libraryPaths->set(String("loading"), String((dir.path / "loading.json").string()));
    Assets::libraryPaths->set(String("default"), String((dir.path / "default.json").string()));
    auto preloader = rt::make<Preloader>();
    preloader->addLibraryName(String("loading"));
    preloader->addLibraryName(String("default"));
    // A repeated name is not loaded twice: the log below counts to [2/2], not to 3.
    preloader->addLibraryName(String("loading"));
    std::vector<std::pair<int, int>> reports;
    int completions = 0;
    preloader->onProgress->add([&](int32_t a, int32_t b) { reports.emplace_back(a, b); });
    preloader->onComplete->add([&] { ++completions; });
    // The load messages checked below are read from the log, so the level is raised before loading
    // starts.
    Log::level = LogLevel::VERBOSE;
    ::testing::internal::CaptureStdout();
    preloader->load();
    pump([&] { return completions > 0; });
    std::string printed = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(completions, 1);
    // front() and back() are undefined on an empty vector, so the test stops here if nothing was
    // reported.
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front(), std::make_pair(0, 400));
    // The total may change while loading, so the last report is checked for loaded equal to total,
    // not for a fixed number.
    EXPECT_EQ(reports.back().first, reports.back().second);
    size_t one = printed.find("[plat.utils.Preloader] Loaded asset library: ");
    size_t first = printed.find("[1/2]"), second = printed.find("[2/2]"), done = printed.find("Preload complete");
    EXPECT_NE(one, std::string::npos) << printed;
    // npos is the largest size_t, so once `done` is known to be found, the strict order proves
    // that both counters were found too.
    EXPECT_TRUE(first < second && second < done && done != std::string::npos) << printed;
    EXPECT_EQ(Assets::getText(String("loading:a")).str(), "AAAA");
    // Starting again after completion must not fire onComplete a second time.
    preloader->start();
    EXPECT_EQ(completions, 1);
}


// Library totals past the 32-bit range stop at its limit instead of wrapping; a null library (added
// by name) counts as loaded instead of holding completion back for ever.
TEST_F(AssetsTest, PreloaderCountsHostileTotalsAndNullLibraries) {
    auto preloader = rt::make<Preloader>();
    Dynamic none[] = {Dynamic()};
    rt::Reflect::callMethod(rt::Reflect::field(Dynamic(preloader), "addLibrary"), none);
    for (int i = 0; i < 2; ++i) {
        auto lib = rt::make<AssetLibrary>();  // nothing to preload: completes inside `load`
        // Two of these add up to 4294967294, past the limit of 2147483647; a wrapping 32-bit sum
        // would end at -2.
        lib->bytesTotal = INT32_MAX;
        preloader->addLibrary(lib);
    }
    std::pair<int32_t, int32_t> last;
    preloader->onProgress->add([&](int32_t a, int32_t b) { last = {a, b}; });
    preloader->load();
    EXPECT_TRUE(preloader->complete);
    EXPECT_EQ(preloader->bytesTotal, INT32_MAX);
    // The loaded count stops at the same limit as the total, so the last report still shows the
    // two as equal.
    EXPECT_EQ(last, std::make_pair(INT32_MAX, INT32_MAX));
}

// A library whose preloaded asset never settles.
struct StuckLibrary : AssetLibrary {
    // Nothing keeps or completes this future, so whatever waits for it stays pending.
    rt::Ref<app::Future> loadBytes(const String&) override { return rt::make<app::Future>(); }
};

// The preloader's listeners on a library's future hold neither the preloader nor the library, so a
// failed or never-ending load leaves no cycle behind.
TEST_F(AssetsTest, PreloaderAndLibrariesAreFreedAfterAFailedOrStuckLoad) {
    Log::throwErrors = false;  // the preloader's report of the failure is printed, not thrown
    auto failing = AssetLibrary::fromManifest(AssetManifest::parse(
        String(R"({"assets":[{"id":"m","path":"gone.bin","type":"BINARY","preload":true}]})"), String(dir.path.string())));
    auto stuck = rt::make<StuckLibrary>();
    stuck->entry(String("s")).type = String("BINARY");
    stuck->entry(String("s")).preload = true;
    // `lib` is a copy, so resetting it in the body releases one reference only; the list and the
    // variables outside still own the library.
    for (rt::Ref<AssetLibrary> lib : {failing, rt::Ref<AssetLibrary>(stuck)}) {
        auto preloader = rt::make<Preloader>();
        preloader->addLibrary(lib);
        preloader->load();
        ASSERT_TRUE(lib->promise);
        // Only the failing library can be settled. Waiting for the stuck one would never succeed,
        // so it is left pending.
        if (lib == failing) {
            ASSERT_TRUE(settle(lib->promise->future));
            EXPECT_EQ(lib->promise->future->error.toString().str(), "Error loading asset \"m\": Cannot load file: " +
                                                                         (dir.path / "gone.bin").string());
        }
        EXPECT_FALSE(preloader->complete);
        // Weak references are taken while the strong ones still exist. After the resets, lock()
        // gives null only if no listener or closure owns the object any more.
        rt::WeakRef<Preloader> weakPreloader(preloader);
        rt::WeakRef<AssetLibrary> weakLibrary(lib);
        preloader.reset();
        lib.reset();
        EXPECT_FALSE(weakPreloader.lock());
        EXPECT_TRUE(weakLibrary.lock());  // still held by the list above
    }
    // The loop's list is gone by now, so `failing` and `stuck` are the last owners the test has,
    // and resetting them must free both libraries.
    rt::WeakRef<AssetLibrary> weakFailing(failing), weakStuck(stuck);
    failing.reset();
    stuck.reset();
    EXPECT_FALSE(weakFailing.lock());
    EXPECT_FALSE(weakStuck.lock());
}

}  // namespace
}  // namespace plat::utils
