// The loader on the real stack: URL, path and content-type rules, images and library manifests read
// from files on the request layer's worker and decoded on the shared pool, the events on its loader
// info, loads that overtake or outlive each other, and the container methods it refuses.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "demo/AssetSet.h"
#include "demo/PngWriter.h"
#include "kite/display/Bitmap.h"
#include "kite/display/BitmapData.h"
#include "kite/display/Graphics.h"
#include "kite/display/Loader.h"
#include "kite/display/LoaderInfo.h"
#include "kite/display/MovieClip.h"
#include "kite/display/StageFixture.h"
#include "kite/errors/Error.h"
#include "kite/events/IOErrorEvent.h"
#include "kite/net/URLRequest.h"
#include "kite/utils/AssetLibrary.h"
#include "kite/utils/Assets.h"
#include "kite/utils/ByteArray.h"
#include "plat/app/Timer.h"
#include "plat/utils/TempDir.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Thrown.h"

namespace kite::display::testing {
namespace {

// A display-level library whose root clip is a 30.7 × 20.2 box.
struct ClipLibrary : utils::AssetLibrary {
    // The root clip is asked for with a null or empty id; a named clip is not found. The
    // fractional size lets a test see how the loader turns it into whole numbers.
    rt::Ref<MovieClip> getMovieClip(const rt::String& id) override {
        if (!id.isNull() && !id.view().empty()) return nullptr;
        auto clip = rt::make<MovieClip>();
        clip->get_graphics().beginFill(0xFF0000);
        clip->get_graphics().drawRect(0, 0, 30.7, 20.2);
        return clip;
    }
};

// Gives each test an open stage, a temporary folder for its files and the means to drive a load to
// its end.
struct LoaderTest : StageFixture {
    plat::testing_::TempDir dir;
    void SetUp() override {
        StageFixture::SetUp();
        // A manifest names its library class by a string, so the class has to be registered before
        // a load can create it.
        rt::ClassBuilder<ClipLibrary, utils::AssetLibrary>("loadertest.ClipLibrary").constructor<>();
        open(64, 64);
    }
    std::string path(const std::string& name) const { return (dir.path / name).string(); }
    // A w × h PNG file.
    std::string png(const std::string& name, int w, int h) {
        demo::Picture picture(w, h);
        // Sets the first and fourth byte of each pixel, red and alpha, to 255.
        for (size_t i = 0; i < picture.rgba.size(); i += 4) picture.rgba[i] = picture.rgba[i + 3] = 255;
        demo::writeFile(dir.path / name, demo::encodePng(picture));
        return path(name);
    }
    std::string file(const std::string& name, const std::string& text) {
        demo::writeFile(dir.path / name, text);
        return path(name);
    }
    // Runs updates (timers, worker results) until `done`.
    template <class F>
    bool pump(F done) {
        // The limit ends a load that never finishes: 20000 rounds of at least 1 ms fail after 20
        // seconds or more instead of hanging.
        for (int i = 0; i < 20000 && !done(); ++i) {
            // Files are read and decoded on other threads, but the results are handed over during
            // these updates. Without them no completion or error would reach a listener.
            plat::app::Timer::update_();
            app->onUpdate->dispatch(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asked once more, so that a load finishing in the last round still counts.
        return done();
    }
};

// The events a loader info sends, one word each ("ioError:<text>"), repeated progress folded into one.
struct InfoLog {
    std::string text;
    bool finished = false;
    // The listeners hold a pointer to this log, so it must stay where it is and outlive the events
    // it is to record.
    explicit InfoLog(LoaderInfo& info) {
        for (const char* type : {"unload", "open", "progress", "complete", "ioError"})
            info.addEventListener(type, [this](events::Event& e) {
                std::string word = e.type.str();
                if (auto* io = dynamic_cast<events::IOErrorEvent*>(&e)) word += ":" + io->text.str();
                // The number of progress events depends on how the data arrives, so a repeat
                // directly after another is dropped to keep the text comparable. 8 is the length
                // of the word.
                if (word == "progress" && text.size() >= 8 && text.substr(text.size() - 8) == "progress") return;
                text += (text.empty() ? "" : " ") + word;
                // Stays set until a test clears it, so a test that waits for a second load has to
                // reset it first.
                if (word == "complete" || word.rfind("ioError", 0) == 0) finished = true;
            });
    }
};

rt::Ref<net::URLRequest> request(const std::string& url, const char* contentType = nullptr) {
    auto r = rt::make<net::URLRequest>(rt::String(url));
    // Without an argument the request keeps its own default type, which leaves the choice to the
    // URL.
    if (contentType) r->contentType = contentType;
    return r;
}

TEST(LoaderUrlRules, PathContentTypeAndBundleRewrite) {
    struct Case {
        const char* url;
        const char* path;
        const char* rewritten;
        const char* type;
    };
    // "a/lib.bundle//?v=2?w" splits at the first "?", loses both slashes, gains "/library.json"
    // and gets "?v=2?w" back unchanged. Outside bundles the URL stays as given, so "d.json/" keeps
    // its slash while its path does not. Extensions match by case, and a dot in a folder name, as
    // in "dir.v2/file", picks no type; both end at the default.
    const Case cases[] = {
        {"a/b.png?x=1", "a/b.png", "a/b.png?x=1", "image/png"},
        {"lib.bundle/", "lib.bundle/library.json", "lib.bundle/library.json", "application/json"},
        {"lib.bundle?v=2", "lib.bundle/library.json", "lib.bundle/library.json?v=2", "application/json"},
        {"a/lib.bundle//?v=2?w", "a/lib.bundle/library.json", "a/lib.bundle/library.json?v=2?w", "application/json"},
        {"x.PNG", "x.PNG", "x.PNG", "application/x-www-form-urlencoded"},
        {"p.jpeg", "p.jpeg", "p.jpeg", "image/jpeg"},
        {"p.jpg", "p.jpg", "p.jpg", "image/jpeg"},
        {"p.gif", "p.gif", "p.gif", "image/gif"},
        {"s.js", "s.js", "s.js", "application/javascript"},
        {"d.json/", "d.json", "d.json/", "application/json"},
        {"dir.v2/file", "dir.v2/file", "dir.v2/file", "application/x-www-form-urlencoded"},
        {"", "", "", "application/x-www-form-urlencoded"},
        {"?only", "", "?only", "application/x-www-form-urlencoded"},
        {".bundle", ".bundle/library.json", ".bundle/library.json", "application/json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        Loader::UrlRules rules = Loader::urlRules_(c.url);
        EXPECT_EQ(rules.path, c.path);
        EXPECT_EQ(rules.url, c.rewritten);
        EXPECT_EQ(rules.contentType, c.type);
    }
    // Both kinds of slash separate, and only the part after the last one is cut off; without a
    // separator the result is empty.
    EXPECT_EQ(Loader::directoryOf_("a/b\\c.json"), "a/b");
    EXPECT_EQ(Loader::directoryOf_("c.json"), "");
}

TEST_F(LoaderTest, APngWithAQueryLoadsAsABitmapThatFillsTheSize) {
    auto loader = rt::make<Loader>();
    InfoLog log(*loader->contentLoaderInfo);
    // The file on disk has no "?x=1" in its name, so the load works only if the query is dropped
    // before reading.
    auto r = request(png("b.png", 7, 5) + "?x=1");
    loader->load(r);
    // Available as soon as load() returns, before any data has arrived.
    EXPECT_EQ(loader->contentLoaderInfo->contentType, "image/png");
    EXPECT_EQ(loader->contentLoaderInfo->loaderURL, "");
    ASSERT_TRUE(pump([&] { return log.finished; }));
    EXPECT_EQ(log.text, "open progress complete");
    auto bitmap = rt::cast<Bitmap>(loader->content);
    ASSERT_TRUE(bitmap);
    // The content and the only child are the same object.
    EXPECT_EQ(loader->getChildAt(0), bitmap);
    EXPECT_EQ(loader->contentLoaderInfo->get_content(), bitmap);
    EXPECT_EQ(loader->contentLoaderInfo->width, 7);
    EXPECT_EQ(loader->contentLoaderInfo->height, 5);
    EXPECT_TRUE(loader->contentLoaderInfo->bytes.as<utils::ByteArrayData>());
    // The byte counts are not copied from the forwarded progress.
    EXPECT_EQ(loader->contentLoaderInfo->bytesLoaded, 0);

    // A second load unloads first; an upper-case extension is no image type but still decodes.
    std::string upper = png("c.PNG", 3, 2);
    loader->load(request(upper));
    // Resetting after load() is early enough, because completion is delivered during pump().
    log.finished = false;
    EXPECT_EQ(loader->contentLoaderInfo->contentType, "application/x-www-form-urlencoded");
    ASSERT_TRUE(pump([&] { return log.finished; }));
    // The log covers both loads; "unload" between them shows that the old content went before the
    // new request was opened.
    EXPECT_EQ(log.text, "open progress complete unload open progress complete");
    EXPECT_EQ(loader->get_numChildren(), 1);
    EXPECT_EQ(loader->contentLoaderInfo->width, 3);
}

TEST_F(LoaderTest, FailuresArriveAsIoErrorsWithTheirText) {
    struct Case {
        std::string name;
        std::string content;  // none written when empty and the name has no content
        const char* contentType;
        std::string expected;  // the ioError text
    };
    // The path of a file that is never written.
    const std::string missing = path("missing.png");
    demo::Picture picture(40, 30);
    // A valid picture for the truncated case. Its closing chunk takes 12 bytes, so cutting 20 also
    // removes the end of the chunk before it.
    const std::vector<uint8_t> whole = demo::encodePng(picture);
    // The signature case passes its length of 10, because the string constructor would otherwise
    // stop at the first zero byte. "manifest.txt" fails as a manifest rather than as an image
    // because its request names the JSON type.
    const Case cases[] = {
        // Bytes that make no image report the decoder's reason.
        {"junk.png", "not a png at all", nullptr, "Unsupported image format"},
        {"signature.png", std::string("\x89PNG\r\n\x1a\n\0\0", 10), nullptr, "PNG: read beyond end of data"},
        {"truncated.png", std::string(whole.begin(), whole.end() - 20), nullptr, "PNG: read beyond end of data"},
        // A blank manifest file cannot be parsed (an empty one is a failed read: see below).
        {"blank.json", " \n", nullptr, "Cannot parse asset manifest"},
        {"broken.json", "{\"assets\": [", nullptr, "Cannot parse asset manifest"},
        {"plain.json", R"({"name":"plain","assets":[]})", nullptr, "Cannot open library"},
        {"unknown.json", R"({"libraryType":"no.such.Library","assets":[]})", nullptr, "Cannot open library"},
        {"notalibrary.json", R"({"libraryType":"kite.display.Sprite","assets":[]})", nullptr,
         "Cannot open library"},
        {"manifest.txt", "\n", "application/json", "Cannot parse asset manifest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto loader = rt::make<Loader>();
        InfoLog log(*loader->contentLoaderInfo);
        loader->load(request(file(c.name, c.content), c.contentType));
        ASSERT_TRUE(pump([&] { return log.finished; }));
        // Progress comes before the error, as reading the file succeeded and the failure lies in
        // what it contains.
        EXPECT_EQ(log.text, "open progress ioError:" + c.expected);
        EXPECT_FALSE(loader->content);
        EXPECT_FALSE(loader->unloaded_);
        // The URL is set even though the load failed, so a listener can tell which one it was.
        EXPECT_FALSE(loader->contentLoaderInfo->url.isNull());
    }
    // The request layer reads nothing from a missing or an empty file: both fail before any progress.
    for (const std::string& url : {missing, file("empty.json", "")}) {
        auto loader = rt::make<Loader>();
        InfoLog log(*loader->contentLoaderInfo);
        loader->load(request(url));
        ASSERT_TRUE(pump([&] { return log.finished; }));
        EXPECT_EQ(log.text, "open ioError:Cannot load file: " + url);
    }
}

TEST_F(LoaderTest, ABundleFolderRegistersItsLibraryAndShowsItsRootClip) {
    demo::Library library("shapes");
    library.libraryType = "loadertest.ClipLibrary";
    library.add("note.txt", "TEXT", "hello");
    // The manifest and the asset it lists are stored in the same folder, so the asset is found
    // relative to the manifest.
    file("lib.bundle/library.json", library.manifest());
    file("lib.bundle/note.txt", "hello");
    const std::string url = path("lib.bundle") + "/";
    auto loader = rt::make<Loader>();
    InfoLog log(*loader->contentLoaderInfo);
    auto r = request(url);
    loader->load(r);
    // load() rewrites the caller's request object in place, whereas the loader info further down
    // keeps the URL as first given.
    EXPECT_EQ(r->url, rt::String(path("lib.bundle/library.json")));
    EXPECT_EQ(loader->path_, rt::String(path("lib.bundle/library.json")));
    EXPECT_EQ(loader->contentLoaderInfo->contentType, "application/json");
    EXPECT_EQ(loader->contentLoaderInfo->url, rt::String(url));
    ASSERT_TRUE(pump([&] { return log.finished; }));
    EXPECT_EQ(log.text, "open progress complete");
    // The library can be found under the URL exactly as requested, slash included, and also under
    // the name in its manifest.
    EXPECT_TRUE(utils::Assets::hasLibrary(url));
    EXPECT_TRUE(utils::Assets::hasLibrary("shapes"));
    // An asset is addressed as library name, colon, asset name.
    EXPECT_EQ(utils::Assets::getText(rt::String(url + ":note.txt")), "hello");
    ASSERT_TRUE(rt::cast<MovieClip>(loader->content));
    // The fractions of 30.7 and 20.2 are dropped.
    EXPECT_EQ(loader->contentLoaderInfo->width, 30);
    EXPECT_EQ(loader->contentLoaderInfo->height, 20);

    loader->unload();
    // Unloading also takes back the registration, so the library is not kept under a URL that is
    // no longer loaded.
    EXPECT_FALSE(utils::Assets::hasLibrary(url));
    EXPECT_FALSE(loader->library_);
    EXPECT_EQ(loader->get_numChildren(), 0);

    // A request's own type wins over the URL's: this manifest has no extension at all.
    file("manifest", library.manifest());
    auto typed = rt::make<Loader>();
    InfoLog typedLog(*typed->contentLoaderInfo);
    typed->load(request(path("manifest"), "application/json"));
    ASSERT_TRUE(pump([&] { return typedLog.finished; }));
    EXPECT_EQ(typedLog.text, "open progress complete");
    EXPECT_TRUE(rt::cast<MovieClip>(typed->content));
}

TEST_F(LoaderTest, AManifestPathOutsideItsRootIsRefused) {
    demo::Library library("escape");
    library.libraryType = "loadertest.ClipLibrary";
    // The path climbs two folders above the one that holds the manifest.
    library.add("../../etc/passwd", "TEXT", "x");
    auto loader = rt::make<Loader>();
    InfoLog log(*loader->contentLoaderInfo);
    loader->load(request(file("escape.json", library.manifest())));
    ASSERT_TRUE(pump([&] { return log.finished; }));
    // Compares the start of the log only, so the wording of the error is left open.
    EXPECT_EQ(log.text.rfind("open progress ioError:", 0), 0u) << log.text;
    // A refused manifest must not leave a registered library behind.
    EXPECT_FALSE(utils::Assets::hasLibrary(path("escape.json")));
}

TEST_F(LoaderTest, AScriptGivesAnEmptySprite) {
    auto loader = rt::make<Loader>();
    InfoLog log(*loader->contentLoaderInfo);
    loader->load(request(file("s.js", "var x;")));
    ASSERT_TRUE(pump([&] { return log.finished; }));
    EXPECT_EQ(log.text, "open progress complete");
    auto sprite = rt::cast<Sprite>(loader->content);
    ASSERT_TRUE(sprite);
    // The script adds nothing to the display list; the sprite is just a placeholder that lets the
    // load complete with some content.
    EXPECT_EQ(sprite->get_numChildren(), 0);
}

TEST_F(LoaderTest, ANewLoadOrUnloadDropsTheLoadInFlight) {
    const std::string a = png("a.png", 4, 4), b = png("b.png", 8, 8);
    auto loader = rt::make<Loader>();
    InfoLog log(*loader->contentLoaderInfo);
    loader->load(request(a));
    // Starts before any update has run, so the first load is still under way when it is replaced.
    loader->load(request(b));
    ASSERT_TRUE(pump([&] { return log.finished; }));
    // Loading A again elsewhere, and waiting for it, lets anything of the dropped load arrive.
    auto sentinel = rt::make<Loader>();
    InfoLog sentinelLog(*sentinel->contentLoaderInfo);
    sentinel->load(request(a));
    ASSERT_TRUE(pump([&] { return sentinelLog.finished; }));
    // The first load shows up only as "open" and "unload"; its progress and completion never
    // arrive.
    EXPECT_EQ(log.text, "open unload open progress complete");
    EXPECT_EQ(loader->get_numChildren(), 1);
    // The pictures differ in size, so 8 proves that the second one was kept.
    EXPECT_EQ(loader->contentLoaderInfo->width, 8);

    // Bytes being decoded when a URL load starts.
    auto bytes = utils::ByteArray::fromFile(rt::String(a));
    auto mixed = rt::make<Loader>();
    InfoLog mixedLog(*mixed->contentLoaderInfo);
    mixed->loadBytes(bytes);
    mixed->load(request(b));
    ASSERT_TRUE(pump([&] { return mixedLog.finished; }));

    // Unloading mid-load leaves no content and sends nothing more.
    auto dropped = rt::make<Loader>();
    InfoLog droppedLog(*dropped->contentLoaderInfo);
    dropped->load(request(a));
    dropped->unload();
    auto decoding = rt::make<Loader>();
    // Has no log; the test looks only at whether the decoded picture still gets attached.
    decoding->loadBytes(bytes);
    decoding->unload();
    sentinelLog.finished = false;
    sentinel->load(request(b));
    ASSERT_TRUE(pump([&] { return sentinelLog.finished; }));
    // Checked after the second sentinel load rather than straight away, to give the overtaken
    // bytes time to arrive. They would show as a second child or as a width of 4.
    EXPECT_EQ(mixed->get_numChildren(), 1);
    EXPECT_EQ(mixed->contentLoaderInfo->width, 8);
    // Unloading reports itself once, and nothing of the dropped load follows.
    EXPECT_EQ(droppedLog.text, "open unload");
    EXPECT_EQ(dropped->get_numChildren(), 0);
    EXPECT_EQ(decoding->get_numChildren(), 0);
}

TEST_F(LoaderTest, BytesReplaceTheContentAndLeaveOnUnload) {
    auto loader = rt::make<Loader>();
    InfoLog log(*loader->contentLoaderInfo);
    loader->loadBytes(utils::ByteArray::fromFile(rt::String(png("a.png", 4, 3))));
    ASSERT_TRUE(pump([&] { return log.finished; }));
    // Bytes are already in memory, so there is no "open" and no "progress".
    EXPECT_EQ(log.text, "complete");
    loader->loadBytes(utils::ByteArray::fromFile(rt::String(png("b.png", 2, 2))));
    log.finished = false;
    ASSERT_TRUE(pump([&] { return log.finished; }));
    EXPECT_EQ(log.text, "complete unload complete");
    EXPECT_EQ(loader->get_numChildren(), 1);
    EXPECT_EQ(loader->contentLoaderInfo->width, 2);
    loader->unload();
    EXPECT_EQ(loader->get_numChildren(), 0);
    EXPECT_FALSE(loader->content);
    loader->unload();
    // The second unload found nothing to remove and sent no event.
    EXPECT_EQ(log.text, "complete unload complete unload");

    // Bytes that are no image.
    auto junk = utils::ByteArray::_new();
    junk->writeUTFBytes("junk");
    loader->loadBytes(junk);
    log.finished = false;
    ASSERT_TRUE(pump([&] { return log.finished; }));
    // No "unload" comes before the error, because the loader was already empty.
    EXPECT_EQ(log.text, "complete unload complete unload ioError:Unsupported image format");
}

TEST_F(LoaderTest, TheLoaderRefusesChildrenItDidNotLoad) {
    auto loader = rt::make<Loader>();
    auto other = rt::make<Sprite>();
    // Gives the error's id, 0 when the call went through and -1 when something other than an Error
    // was thrown, so any of these mix-ups fails the comparison with 2069.
    auto errorOf = [&](auto call) -> int32_t {
        try {
            call();
        } catch (const rt::Thrown& t) {
            auto error = t.value().as<errors::Error>();
            EXPECT_TRUE(error);
            // EXPECT does not stop the lambda, so this keeps a null error from being dereferenced.
            if (!error) return -1;
            EXPECT_EQ(error->message, "Error #2069: The Loader class does not implement this method.");
            return error->errorID;
        }
        return 0;
    };
    EXPECT_EQ(errorOf([&] { loader->addChild(other); }), 2069);
    EXPECT_EQ(errorOf([&] { loader->addChildAt(other, 0); }), 2069);
    EXPECT_EQ(errorOf([&] { loader->removeChildAt(0); }), 2069);
    EXPECT_EQ(errorOf([&] { loader->setChildIndex(other, 0); }), 2069);
    EXPECT_EQ(errorOf([&] { loader->removeChild(other); }), 2069);
    // Null is refused with the same error, although there is no content it could be mistaken for.
    EXPECT_EQ(errorOf([&] { loader->removeChild(nullptr); }), 2069);
    EXPECT_EQ(loader->get_numChildren(), 0);

    auto bitmap = rt::make<Bitmap>(rt::make<BitmapData>(3, 3));
    loader->setContent_(bitmap, 3, 3);
    // The one exception to the refusals: the loader's own content may be removed, and it is handed
    // back.
    EXPECT_EQ(loader->removeChild(bitmap), bitmap);
    EXPECT_EQ(loader->get_numChildren(), 0);

    ::testing::internal::CaptureStdout();
    loader->close();
    loader->close();
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("close is not implemented"), std::string::npos);
    // The second call stays silent; the search starts one character past the first match.
    EXPECT_EQ(out.find("close is not implemented", out.find("close is not implemented") + 1), std::string::npos);
}

TEST_F(LoaderTest, ALoaderAndItsInfoDoNotKeepEachOtherAlive) {
    rt::WeakRef<Loader> loader;
    rt::Ref<LoaderInfo> info;
    {
        auto made = rt::make<Loader>();
        loader = rt::WeakRef<Loader>(made.get());
        // The info is kept beyond the block on purpose, to see whether it keeps the loader alive.
        info = made->contentLoaderInfo;
        EXPECT_EQ(info->get_loader(), made);
        // Both sides expose the same dispatcher, so a listener added through either one is
        // reached.
        EXPECT_EQ(made->uncaughtErrorEvents, info->uncaughtErrorEvents);
    }
    EXPECT_FALSE(loader.lock());
    // The info's link back to its loader does not own it. Once the loader is gone it reads as
    // null, so code that holds just the info has to check.
    EXPECT_FALSE(info->get_loader());
}

}  // namespace
}  // namespace kite::display::testing
