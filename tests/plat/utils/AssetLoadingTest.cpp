/*
 * Loads assets from JSON manifests and real files in a temporary directory, and checks byte
 * progress, error texts, caching and lifetime. A typical test writes files through dir, builds an
 * AssetLibrary with the library helper, starts a load and calls settle before it looks at a future
 * that may still be pending. Where exact numbers matter, the progress, completion and error
 * handlers are called directly on a library whose load was never started. The registry test goes
 * through the static Assets class, whose cache outlives a single call and is cleared where an
 * older entry could hide a result.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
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
#include "runtime/Reflect.h"

namespace plat::utils {
namespace {

using rt::String;

struct AssetLoadingTest : plat::testing_::Settling {
    plat::testing_::TempDir dir;
    // The temporary directory is passed as the root path, so a relative "path" in the JSON names a
    // file written with dir.file.
    rt::Ref<AssetLibrary> library(const std::string& json) {
        return AssetLibrary::fromManifest(AssetManifest::parse(String(json), String(dir.path.string())));
    }
};

TEST_F(AssetLoadingTest, DeclaredSizesDriveProgress) {
    dir.file("a.bin", "12345");
    dir.file("b.txt", "text");
    // The declared sizes differ from the real ones on purpose: a.bin holds 5 bytes but declares
    // 100, b.txt holds 4 but declares 300. Asset c is not preloaded and its file does not exist,
    // so it must not be touched. The expected total is 100 + 300 = 400.
    auto lib = library(R"({"assets":[{"id":"a","path":"a.bin","type":"BINARY","size":100,"preload":true},
        {"id":"b","path":"b.txt","type":"TEXT","size":300,"preload":true},{"id":"c","path":"x","type":"IMAGE","preload":false}]})");
    // The promise exists once load has been called; until then the field reads as null by name.
    EXPECT_TRUE(rt::Reflect::field(rt::Dynamic(lib), "promise").isNull());
    auto f = lib->load();
    // A second call during a running load joins it and gets the same future.
    EXPECT_EQ(lib->load(), f);
    EXPECT_EQ(rt::Reflect::field(rt::Dynamic(lib), "promise").as<app::Promise<rt::Dynamic>>(), lib->promise);
    std::vector<std::pair<int, int>> reports;
    // The listener goes on before settle, so it sees the reports made while the files come in.
    f->onProgress([&](int32_t a, int32_t b) { reports.emplace_back(a, b); });
    ASSERT_TRUE(settle(f));
    ASSERT_TRUE(f->isComplete);
    EXPECT_EQ(f->value.as<AssetLibrary>(), lib);
    ASSERT_FALSE(reports.empty());
    for (auto& r : reports) EXPECT_EQ(r.second, 400);
    EXPECT_EQ(reports.back(), std::make_pair(400, 400));
    EXPECT_EQ(lib->getText(String("b")).str(), "text");
    // The cache holds the file's real 5 bytes; the declared 100 serves the progress count alone.
    EXPECT_EQ(lib->map(AssetMap::cachedBytes)->get("a").as<Bytes>()->length, 5);
    // After success the library no longer hands out the first future: load answers with another
    // one that is already complete.
    EXPECT_NE(lib->load(), f);
    EXPECT_TRUE(lib->load()->isComplete);
}

TEST_F(AssetLoadingTest, ProgressScalingAndErrors) {
    auto lib = library(R"({"assets":[{"id":"a","type":"BINARY","size":100}]})");
    auto f = lib->load();  // nothing preloaded: complete at once
    EXPECT_TRUE(f->isComplete);

    // This library never runs load. Its promise and per-asset byte map are put in by hand, so the
    // handlers can be driven with chosen numbers.
    auto manual = library(R"({"assets":[{"id":"a","type":"BINARY","size":100}]})");
    manual->promise = rt::make<app::Promise<rt::Dynamic>>();
    manual->bytesLoadedCache = rt::make<rt::Anon>();
    // Reported progress is scaled to the declared size: 50 of 200 is a quarter, and a quarter of
    // 100 is 25.
    manual->load_onProgress(String("a"), 50, 200);
    EXPECT_EQ(manual->bytesLoaded, 25);
    // A later report replaces the earlier one for the same asset: the count rises by 75 from 25 to
    // 100, not to 125.
    manual->load_onProgress(String("a"), 200, 200);
    EXPECT_EQ(manual->bytesLoaded, 100);
    // With a total of two, one finished asset leaves the promise pending, and the error further
    // down can still reach it.
    manual->assetsTotal = 2;
    // The asset already counted its full 100 bytes, so finishing it adds nothing.
    manual->assetLoaded_(String("a"));
    EXPECT_EQ(manual->bytesLoaded, 100);
    manual->load_onProgress(String("a"), 500, 0);  // no total: capped at the declared size
    EXPECT_EQ(manual->bytesLoaded, 100);
    // The 7 bytes of b are added to the 100 of a, which gives 107.
    manual->load_onProgress(String("b"), 7, 0);  // no declared size: counted as reported
    EXPECT_EQ(manual->bytesLoaded, 107);
    manual->load_onError(String("id"), String("E"));
    EXPECT_EQ(manual->promise->future->error.toString().str(), "Error loading asset \"id\": E");
    // A fresh library is needed because the first promise has already failed. An empty message
    // drops the colon and the text after it.
    auto other = library("{}");
    other->promise = rt::make<app::Promise<rt::Dynamic>>();
    other->load_onError(String("id"), String(""));
    EXPECT_EQ(other->promise->future->error.toString().str(), "Error loading asset \"id\"");

    // A completion handler called by name before any `load` counts without a per-asset map.
    auto early = library(R"({"assets":[{"id":"a","type":"BINARY","size":100}]})");
    // The arguments are an ID and one byte of data. The count still grows by the declared 100,
    // while the cached value keeps its length of 1.
    rt::Dynamic handlerArgs[] = {rt::Dynamic(String("a")), rt::Dynamic(Bytes::ofString(String("x")))};
    rt::Reflect::callMethod(rt::Reflect::field(rt::Dynamic(early), "loadBytes_onComplete"), handlerArgs);
    EXPECT_EQ(early->bytesLoaded, 100);
    EXPECT_EQ(early->map(AssetMap::cachedBytes)->get("a").as<Bytes>()->length, 1);

    // The file is absent, so the load error carries the path joined from the root directory and
    // the manifest entry.
    auto missing = library(R"({"assets":[{"id":"m","path":"nope.bin","type":"BINARY","preload":true}]})");
    auto failed = missing->load();
    ASSERT_TRUE(settle(failed));
    EXPECT_EQ(failed->error.toString().str(),
              "Error loading asset \"m\": Cannot load file: " + (dir.path / "nope.bin").string());
    // A null manifest gives a future that has already failed, so there is no settle here.
    EXPECT_EQ(AssetLibrary::loadFromManifest(nullptr)->error.toString().str(), "Could not load asset manifest");
}

// A preloaded asset whose loader throws (its class makes neither bytes nor a sound) fails the load
// with that asset's error; the library's future does not stay pending for ever.
TEST_F(AssetLoadingTest, ALoaderThatThrowsFailsTheLoad) {
    for (const char* type : {"SOUND", "TEXT"}) {
        auto lib = library(std::string(R"({"assets":[{"id":"w","type":")") + type +
                           R"(","className":"plat.text.Font","preload":true}]})");
        // Declared outside the EXPECT_NO_THROW statement, because the checks that follow still
        // need the future.
        rt::Ref<app::Future> f;
        EXPECT_NO_THROW(f = lib->load()) << type;
        // No settle is needed: the exception is caught inside load and the future has failed by
        // the time load returns.
        ASSERT_TRUE(f && f->isError) << type;
        EXPECT_EQ(f->error.toString().str(), "Error loading asset \"w\": Type error") << type;
        // Unlike a finished load, a failed one keeps its future: calling load again returns the
        // same error and does not retry.
        EXPECT_EQ(lib->load(), f);
        EXPECT_FALSE(lib->loaded);
    }
}

// Declared sizes come from the manifest: sums past the 32-bit range stop at its limits.
TEST_F(AssetLoadingTest, HostileSizesSaturateTheByteCounts) {
    dir.file("a.bin", "1");
    // Two assets share the given size. Twice 2147483647 is 4294967294, which stops at INT32_MAX;
    // 1e12 is too large even alone; twice -2147483648 stops at INT32_MIN.
    struct Case {
        const char* size;
        int32_t total;
    } cases[] = {{"2147483647", INT32_MAX}, {"1e12", INT32_MAX}, {"-2147483648", INT32_MIN}};
    for (const Case& c : cases) {
        std::string record = std::string(R"("path":"a.bin","type":"BINARY","preload":true,"size":)") + c.size;
        auto lib = library(R"({"assets":[{"id":"a",)" + record + R"(},{"id":"b",)" + record + "}]}");
        // The total is summed when the library is built from the manifest, before load is called.
        EXPECT_EQ(lib->bytesTotal, c.total) << c.size;
        auto f = lib->load();
        std::pair<int32_t, int32_t> last;
        f->onProgress([&](int32_t a, int32_t b) { last = {a, b}; });
        // Half of each asset is reported by hand before the wait, so completion has to bring
        // partial counts up to the limit without wrapping round.
        lib->load_onProgress(String("a"), 1, 2);
        lib->load_onProgress(String("b"), 1, 2);
        ASSERT_TRUE(settle(f));
        ASSERT_TRUE(f->isComplete) << c.size;
        EXPECT_EQ(lib->bytesLoaded, c.total) << c.size;
        EXPECT_EQ(last, std::make_pair(c.total, c.total)) << c.size;
    }
}

TEST_F(AssetLoadingTest, SingleAssetsThroughTheRegistry) {
    // A 3 by 2 image is encoded once and used twice: as the contents of p.png, and later as cached
    // bytes for asset q.
    auto png = rt::make<graphics::Image>(nullptr, 0, 0, 3, 2, 0xFF0000FF)->encode();
    dir.file("p.png", std::string_view(reinterpret_cast<const char*>(png->getData()), size_t(png->length)));
    dir.file("t.txt", "text");
    auto lib = library(R"({"assets":[{"id":"p","path":"p.png","type":"IMAGE"},{"id":"t","path":"t.txt","type":"TEXT"},
        {"id":"b","path":"t.txt","type":"BINARY"},{"id":"q","path":"p.png","type":"IMAGE"}]})");
    // An ID without a prefix, such as "p", is looked up in the library named "default"; "gone:q"
    // names its library before the colon.
    Assets::registerLibrary(String("default"), lib);

    auto image = Assets::loadImage(String("p"));
    ASSERT_TRUE(settle(image));
    ASSERT_TRUE(image->isComplete);
    EXPECT_EQ(image->value.as<graphics::Image>()->width, 3);
    EXPECT_TRUE(Assets::cache->exists(String("p"), String("IMAGE")));  // stored by the registry
    auto text = Assets::loadText(String("t"));
    ASSERT_TRUE(settle(text));
    EXPECT_EQ(text->value.toString().str(), "text");
    auto bytes = Assets::loadBytes(String("b"));
    ASSERT_TRUE(settle(bytes));
    EXPECT_EQ(bytes->value.as<Bytes>()->length, 4);
    // An unknown ID fails at once, and the message names the requested type as well as the ID.
    EXPECT_EQ(Assets::loadImage(String("x"))->error.toString().str(), "There is no IMAGE asset with an ID of \"x\"");

    // A library unloaded while its asset loads: the caller gets the asset, the cache stays clear.
    Assets::registerLibrary(String("gone"), lib);
    // The request has to start before the unload, or the name "gone" would no longer lead to a
    // library. The same library object stays registered as "default", so the tests below can go on
    // using it.
    auto late = Assets::loadImage(String("gone:q"));
    Assets::unloadLibrary(String("gone"));
    ASSERT_TRUE(settle(late));
    EXPECT_TRUE(late->value.as<graphics::Image>());
    EXPECT_FALSE(Assets::cache->exists(String("gone:q"), String("IMAGE")));

    // By name a missing `useCache` is true: the image is cached as by the C++ default.
    Assets::cache->clear();
    // The cache was cleared just above, so the entry found next must come from this call.
    EXPECT_TRUE(call("plat.utils.Assets", "getImage", {rt::Dynamic(String("p"))}).as<graphics::Image>());
    EXPECT_TRUE(Assets::cache->exists(String("p"), String("IMAGE")));

    // Cached bytes decode into an image that takes their place.
    lib->entry(String("q")).cached[AssetEntry::CachedBytes] = rt::Dynamic(rt::Dynamic(png));
    auto moved = lib->loadImage(String("q"));
    ASSERT_TRUE(settle(moved));
    // The bytes entry is gone after decoding, and the cached image is the very object the future
    // delivered.
    EXPECT_FALSE(lib->map(AssetMap::cachedBytes)->has("q"));
    EXPECT_EQ(lib->map(AssetMap::cachedImages)->get("q").as<graphics::Image>(), moved->value.as<graphics::Image>());

    EXPECT_TRUE(Assets::isValidImage(image->value));
    // A default-constructed image does not count as valid, and neither does a null value.
    EXPECT_FALSE(Assets::isValidImage(rt::Dynamic(rt::make<graphics::Image>())));
    EXPECT_FALSE(Assets::isValidImage(rt::Dynamic()));
}

// Guards against a reference cycle. The finished future holds the library as its value, so a
// library that still held that future would keep both alive for ever.
TEST_F(AssetLoadingTest, FinishedLibraryIsFreedWithItsLastHolder) {
    dir.file("a.bin", "1");
    auto lib = library(R"({"assets":[{"id":"a","path":"a.bin","type":"BINARY","preload":true}]})");
    auto f = lib->load();
    ASSERT_TRUE(settle(f));
    ASSERT_TRUE(f->isComplete);
    rt::WeakRef<AssetLibrary> weak(lib);
    lib.reset();
    EXPECT_TRUE(weak.lock());  // the future still holds it
    f.reset();
    // Dropping the future removes the last strong reference, so the weak one can no longer be
    // locked.
    EXPECT_FALSE(weak.lock());
}

}  // namespace
}  // namespace plat::utils
