/*
 * Checks the display-level asset functions that sit on top of the platform's asset registry. An id
 * is split into a library and a name, the platform library supplies the raw asset, and the facade
 * turns it into a display object kept in its own cache under the id exactly as given. The first
 * group of tests uses in-memory libraries whose values are ready at once; the second reads real
 * files and has to wait for loads to settle. Both registries and both caches are static, so the
 * fixtures' setup and teardown frame each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "demo/PngWriter.h"
#include "kite/KiteTest.h"
#include "kite/display/BitmapData.h"
#include "kite/display/MovieClip.h"
#include "kite/events/Event.h"
#include "kite/media/Sound.h"
#include "kite/text/Font.h"
#include "kite/utils/AssetCache.h"
#include "kite/utils/AssetLibrary.h"
#include "kite/utils/Assets.h"
#include "kite/utils/ByteArray.h"
#include "plat/app/Future.h"
#include "plat/media/AudioBuffer.h"
#include "plat/utils/AssetCache.h"
#include "plat/utils/AssetManifest.h"
#include "plat/utils/Assets.h"
#include "plat/utils/Bytes.h"
#include "plat/utils/Log.h"
#include "plat/utils/Settling.h"
#include "plat/utils/TempDir.h"
#include "runtime/Function.h"
#include "runtime/Thrown.h"

namespace kite::utils {
namespace {

using plat::utils::AssetEntry;
using PlatAssets = plat::utils::Assets;
using rt::String;

// A display-level library holding a movie clip under every id; it records the ids it was asked for.
struct ClipLibrary : AssetLibrary {
    // Names arrive here with the library prefix already removed, in the order of the calls.
    std::vector<std::string> asked;
    // Cleared by a test to make the clips exist but be unavailable to the synchronous getter.
    bool local = true;
    // Claims a movie clip for any id and leaves other types to the base class, so a lookup cannot
    // fail here for want of an entry.
    bool exists(const String& id, const String& type) override {
        return type == "MOVIE_CLIP" ? true : AssetLibrary::exists(id, type);
    }
    bool isLocal(const String&, const String&) override { return local; }
    rt::Ref<display::MovieClip> getMovieClip(const String& id) override {
        asked.push_back(id.str());
        return rt::make<display::MovieClip>();
    }
};

// Builds a platform library with no files behind it: each id is a SOUND entry whose audio and text
// are already in the entry's cached slots. Getters and loads can therefore answer without waiting
// for an update. The text names its id, as in "text of s", so a test can tell which entry replied.
rt::Ref<plat::utils::AssetLibrary> soundLibrary(std::initializer_list<const char*> ids) {
    auto lib = rt::make<plat::utils::AssetLibrary>();
    for (const char* id : ids) {
        lib->entry(String(id)).type = String("SOUND");
        lib->entry(String(id)).cached[AssetEntry::CachedAudio] = rt::Dynamic(rt::make<plat::media::AudioBuffer>());
        lib->entry(String(id)).cached[AssetEntry::CachedText] = rt::Dynamic(String(std::string("text of ") + id));
    }
    return lib;
}

// The marker for a future without an error makes a failed comparison readable and keeps it from
// matching an expected message.
std::string errorOf(const rt::Ref<plat::app::Future>& f) {
    return f->isError ? f->error.toString().str() : std::string("(no error)");
}

struct AssetsFacadeTest : KiteTest {
    // The flag is static and one test clears it, so it is set again here, even when that test
    // stops early. Later tests rely on errors being thrown.
    void TearDown() override {
        plat::utils::Log::throwErrors = true;
        KiteTest::TearDown();
    }
};

// The three library names share one object, so its list of asked names shows how each id was cut.
// From "ui:btn:hover" the library is ui and the name btn:hover; "menu:" leaves an empty name;
// "whole" has no colon and goes to the default library.
TEST_F(AssetsFacadeTest, MovieClipIdsSplitAtTheFirstColon) {
    auto ui = rt::make<ClipLibrary>();
    Assets::registerLibrary(String("ui"), ui);
    Assets::registerLibrary(String("menu"), ui);
    Assets::registerLibrary(String("default"), ui);
    EXPECT_TRUE(Assets::getMovieClip(String("ui:btn:hover")));
    EXPECT_TRUE(Assets::getMovieClip(String("menu:")));
    EXPECT_TRUE(Assets::getMovieClip(String("whole")));
    // The library says the clip is local, and the future is complete on return, with no update
    // needed.
    auto later = Assets::loadMovieClip(String("ui:x"));
    EXPECT_TRUE(later->isComplete);
    EXPECT_EQ(ui->asked, (std::vector<std::string>{"btn:hover", "", "whole", "x"}));

    // With throwErrors set, the synchronous getter reports an unknown library by throwing. The
    // load below reports the same mistake through its future instead, and with a shorter prefix.
    try {
        Assets::getMovieClip(String("zz:a"));
        ADD_FAILURE() << "no error";
    } catch (const rt::Thrown& t) {
        EXPECT_STREQ(t.what(), "[kite.utils.Assets] ERROR: There is no asset library named \"zz\"");
    }
    EXPECT_EQ(errorOf(Assets::loadMovieClip(String("zz:a"))), "[Assets] There is no asset library named \"zz\"");

    // With throwing off, the same mistake is only logged and the getter returns null.
    plat::utils::Log::throwErrors = false;
    EXPECT_FALSE(Assets::getMovieClip(String("zz:a")));
    ui->local = false;  // exists, but only asynchronously
    EXPECT_FALSE(Assets::getMovieClip(String("ui:q")));
    // Registered with the platform registry directly, this library knows nothing of movie clips.
    // The getter gives null, and the load fails its future with the whole id in the message.
    PlatAssets::registerLibrary(String("plain"), soundLibrary({"s"}));
    EXPECT_FALSE(Assets::getMovieClip(String("plain:s")));
    EXPECT_EQ(errorOf(Assets::loadMovieClip(String("plain:s"))), "[Assets] There is no MovieClip asset with an ID of \"plain:s\"");
    // Still the four names from the start: none of the refused calls got as far as asking the
    // library for a clip.
    EXPECT_EQ(ui->asked.size(), 4u);
}

TEST_F(AssetsFacadeTest, SoundsAreCachedByTheWholeId) {
    PlatAssets::registerLibrary(String("default"), soundLibrary({"song", "other"}));
    rt::Ref<media::Sound> a = Assets::getSound(String("song"));
    ASSERT_TRUE(a);
    EXPECT_EQ(Assets::getSound(String("song")), a);
    // The default library is the same one that serves the bare id, but the key differs, so a
    // second object is made and cached beside the first.
    rt::Ref<media::Sound> b = Assets::getSound(String("default:song"));
    EXPECT_NE(b, a);
    EXPECT_NE(Assets::getSound(String("song"), false), a);
    EXPECT_TRUE(Assets::isLocal(String("song")));

    rt::Ref<media::Sound> loaded;
    // The audio is already in the entry, so the callback runs during this statement. The load does
    // not hand back the cached sound: it makes a new one, which replaces the old entry, as the
    // getter below confirms.
    Assets::loadSound(String("song"))->onComplete([&](rt::Dynamic v) { loaded = v.as<media::Sound>(); });
    ASSERT_TRUE(loaded);
    EXPECT_NE(loaded, a);
    EXPECT_EQ(Assets::getSound(String("song")), loaded);

    // Disabling the cache makes the getter pass it by but does not empty it. The entry is still
    // there and can be used again once the cache is enabled.
    Assets::cache->set_enabled(false);
    EXPECT_NE(Assets::getSound(String("song")), loaded);
    EXPECT_TRUE(Assets::cache->hasSound(String("song")));
    Assets::cache->set_enabled(true);
    EXPECT_EQ(Assets::getMusic(String("song"))->buffer_, nullptr);  // not an Ogg file: no stream
    EXPECT_THROW(Assets::getSound(String("missing")), rt::Thrown);  // the registry reports it
}

TEST_F(AssetsFacadeTest, CacheRemovalReachesThePlatformCache) {
    auto& outer = *PlatAssets::cache;
    for (const char* id : {"ui:a", "ui:b", "x"}) {
        // The value 1 is a placeholder; this test looks at the keys alone.
        outer.audio->set(String(id), rt::Dynamic(1));
        outer.image->set(String(id), rt::Dynamic(1));
        // A null value still counts as an entry, so hasSound answers by key and not by value.
        Assets::cache->setSound(String(id), nullptr);
        Assets::cache->setBitmapData(String(id), nullptr);
    }
    // Clearing by prefix removes the matching ids from the display cache and from the platform
    // cache below it. Ids such as x stay in both.
    Assets::cache->clear(String("ui:"));
    EXPECT_FALSE(Assets::cache->hasSound(String("ui:a")));
    EXPECT_FALSE(Assets::cache->hasBitmapData(String("ui:b")));
    EXPECT_TRUE(Assets::cache->hasSound(String("x")));
    EXPECT_FALSE(outer.audio->has("ui:a"));
    EXPECT_FALSE(outer.image->has("ui:b"));
    EXPECT_TRUE(outer.audio->has("x"));
    // Without a prefix the display cache is emptied and the platform cache keeps its entries,
    // unlike the call above.
    Assets::cache->clear();
    EXPECT_FALSE(Assets::cache->hasSound(String("x")));
    EXPECT_TRUE(outer.audio->has("x"));
    EXPECT_TRUE(outer.image->has("x"));

    outer.audio->set(String("absent"), rt::Dynamic(1));
    // The result speaks for the display cache, which never held this id, but the platform entry is
    // removed all the same.
    EXPECT_FALSE(Assets::cache->removeSound(String("absent")));
    EXPECT_FALSE(outer.audio->has("absent"));
}

// A platform library is wrapped in a display-level one that passes questions on to it through
// proxy_. A library that is already display-level comes back as itself, and null stays null, so
// callers can convert without checking first.
TEST_F(AssetsFacadeTest, WrappersAnswerAsTheirProxy) {
    auto plain = soundLibrary({"s"});
    auto wrapper = AssetLibrary::displayLevel_(plain);
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(wrapper->proxy_, plain);
    EXPECT_TRUE(wrapper->exists(String("s"), String("SOUND")));
    EXPECT_EQ(wrapper->getText(String("s")).str(), "text of s");
    EXPECT_EQ(wrapper->list(String("SOUND"))->items.size(), 1u);
    // Comparing the objects shows that the wrapper hands on the very same buffer and makes no
    // copy.
    EXPECT_EQ(wrapper->getAudioBuffer(String("s")).asObject(), plain->getAudioBuffer(String("s")).asObject());
    // The wrapped library has no movie clips, so the getter gives null, while the load still
    // completes and does not fail.
    EXPECT_FALSE(wrapper->getMovieClip(String("s")));
    EXPECT_TRUE(wrapper->loadMovieClip(String("s"))->isComplete);
    auto clips = rt::make<ClipLibrary>();
    EXPECT_EQ(AssetLibrary::displayLevel_(clips), clips);
    EXPECT_FALSE(AssetLibrary::displayLevel_(nullptr));

    auto manifest = rt::make<plat::utils::AssetManifest>();
    // The manifest names the display-level class itself, so the library is created directly and
    // has no proxy. It calls even an unknown id local.
    manifest->libraryType = String("kite.utils.AssetLibrary");
    auto own = AssetLibrary::fromManifest(manifest);
    ASSERT_TRUE(own);
    EXPECT_FALSE(own->proxy_);
    EXPECT_TRUE(own->isLocal(String("anything"), String()));
    // A null manifest is reported through the future and throws nothing here.
    EXPECT_EQ(errorOf(AssetLibrary::loadFromManifest(nullptr)), "Could not load asset manifest");
}

TEST_F(AssetsFacadeTest, ChangeEventsAndBindings) {
    int heard = 0;
    // Each call builds a separate function object over the same counter, so three distinct
    // listeners are registered and one dispatch must raise the count to 3.
    auto listener = [&](int) {
        return rt::Dynamic(rt::make<rt::Function>([&heard](rt::Args) { ++heard; return rt::Dynamic(); }));
    };
    for (int i = 0; i < 3; ++i) Assets::addEventListener(events::Event::CHANGE, listener(i));
    // The signal is fired on the platform side, which shows that display-level listeners are
    // connected to it.
    PlatAssets::onChange->dispatch();
    EXPECT_EQ(heard, 3);

    auto lib = rt::make<ClipLibrary>();
    Assets::registerBinding(String("my.Clip"), lib);
    // A binding is removed only for the library that registered it. A different library of the
    // same class leaves it in place.
    Assets::unregisterBinding(String("my.Clip"), rt::make<ClipLibrary>());
    EXPECT_TRUE(Assets::libraryBindings->has("my.Clip"));
    Assets::unregisterBinding(String("my.Clip"), lib);
    EXPECT_FALSE(Assets::libraryBindings->has("my.Clip"));
}

// The registry's "default" library over the files of a folder: a 2 x 1 picture (one opaque pixel, one
// transparent), a font, bytes and a text, and ids whose files hold no asset of their type.
struct AssetsFacadeLoadTest : plat::testing_::Settling {
    plat::testing_::TempDir dir;
    // Kept so that tests can add entries by hand, for cases that no file can produce.
    rt::Ref<plat::utils::AssetLibrary> library;

    // The files must be written and the manifest parsed before the library is registered as
    // default, because the tests ask for bare ids.
    void SetUp() override {
        Settling::SetUp();
        kite::registerClasses();
        demo::Picture picture(2, 1);
        const uint8_t opaque[4] = {0x10, 0x20, 0x30, 0xFF};
        // Only the left pixel is filled in. The right one stays as the picture was created and is
        // expected to read as 0.
        std::copy(opaque, opaque + 4, picture.at(0, 0));
        std::vector<uint8_t> png = demo::encodePng(picture);
        dir.file("pic.png", std::string(png.begin(), png.end()));
        // The face comes from the system's font folder. If it is absent, copy_file throws and the
        // tests of this fixture fail in setup.
        std::filesystem::copy_file("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                                   dir.path / "sans.ttf");
        dir.file("data.bin", "bytes!");
        dir.file("note.txt", "a note");
        // Paths in the manifest are resolved against the temporary folder. The ids notImage and
        // notFont point at the text file under a wrong type, and gone points at a file that is not
        // written.
        library = plat::utils::AssetLibrary::fromManifest(plat::utils::AssetManifest::parse(String(R"({"assets":[
            {"id":"pic","path":"pic.png","type":"IMAGE"}, {"id":"font","path":"sans.ttf","type":"FONT"},
            {"id":"data","path":"data.bin","type":"BINARY"}, {"id":"note","path":"note.txt","type":"TEXT"},
            {"id":"notImage","path":"note.txt","type":"IMAGE"}, {"id":"notFont","path":"note.txt","type":"FONT"},
            {"id":"gone","path":"missing.bin","type":"BINARY"}]})"), String(dir.path.string())));
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // with a null library.
        ASSERT_TRUE(library);
        PlatAssets::registerLibrary(String("default"), library);
    }
    static uint32_t pixel(const rt::Ref<display::BitmapData>& b, int32_t x) {
        // The cast lets an opaque colour such as 0xFF102030, negative as a signed 32-bit number,
        // be compared with an unsigned literal.
        return static_cast<uint32_t>(b->getPixel32(x, 0));
    }
};

TEST_F(AssetsFacadeLoadTest, GettersMakeDisplayValuesCachedUnderTheWholeId) {
    // Bitmap data: the picture's pixels, transparent; one object per id for as long as it is valid.
    rt::Ref<display::BitmapData> pic = Assets::getBitmapData(String("pic"));
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->width, 2);
    EXPECT_EQ(pic->height, 1);
    EXPECT_TRUE(pic->transparent);
    EXPECT_EQ(pixel(pic, 0), 0xFF102030u);
    EXPECT_EQ(pixel(pic, 1), 0u);
    EXPECT_EQ(Assets::getBitmapData(String("pic")), pic);
    EXPECT_NE(Assets::getBitmapData(String("default:pic")), pic);  // the same asset under another key
    // Asking without the cache makes a separate object and leaves the cached one in place, as the
    // next check shows.
    EXPECT_NE(Assets::getBitmapData(String("pic"), false), pic);
    EXPECT_EQ(Assets::cache->getBitmapData(String("pic")), pic);
    EXPECT_FALSE(PlatAssets::cache->image->has("pic"));  // the registry is asked with its own cache off
    // Disposing makes the cached object invalid. The getter notices this, builds a new one from
    // the library and puts it in the same slot.
    pic->dispose();
    rt::Ref<display::BitmapData> fresh = Assets::getBitmapData(String("pic"));
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, pic);
    EXPECT_EQ(Assets::cache->getBitmapData(String("pic")), fresh);
    // Failure to decode gives null, and no entry is stored for it.
    EXPECT_FALSE(Assets::getBitmapData(String("notImage")));
    EXPECT_FALSE(Assets::cache->hasBitmapData(String("notImage")));

    // Fonts: the registry's face in a display font; where the file holds no face, a new empty font.
    rt::Ref<text::Font> font = Assets::getFont(String("font"));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->get_fontName(), "Liberation Sans");
    EXPECT_TRUE(font->src);
    EXPECT_EQ(Assets::getFont(String("font")), font);
    EXPECT_NE(Assets::getFont(String("font"), false), font);
    rt::Ref<text::Font> empty = Assets::getFont(String("notFont"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->get_fontName().isNull());
    EXPECT_FALSE(empty->src);
    // The empty font is not cached, so asking again makes another one.
    EXPECT_NE(Assets::getFont(String("notFont")), empty);
    EXPECT_FALSE(Assets::cache->hasFont(String("notFont")));

    // Bytes: a byte array over the file's bytes; a byte array the library holds comes back itself.
    rt::Ref<ByteArrayData> bytes = Assets::getBytes(String("data"));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(ByteArray::toString(bytes), "bytes!");
    rt::Ref<ByteArrayData> held = ByteArray::_new(3);
    // An entry made by hand, with the byte array already in its cached slot and no path behind it.
    library->entry(String("held")).type = String("BINARY");
    library->entry(String("held")).cached[AssetEntry::CachedBytes] = rt::Dynamic(held);
    EXPECT_EQ(Assets::getBytes(String("held")), held);
    EXPECT_FALSE(Assets::getBytes(String("gone")));
}

TEST_F(AssetsFacadeLoadTest, LoadsCompleteOnALaterUpdateAndFillTheCache) {
    rt::Ref<plat::app::Future> later = Assets::loadBitmapData(String("pic"));
    EXPECT_FALSE(later->isComplete);  // decoded on a worker, completed during an update
    // Checking the value before settling would find nothing, since the decoded picture arrives
    // during an update.
    ASSERT_TRUE(settle(later));
    rt::Ref<display::BitmapData> pic = later->value.as<display::BitmapData>();
    ASSERT_TRUE(pic);
    EXPECT_EQ(pixel(pic, 0), 0xFF102030u);
    EXPECT_EQ(pixel(pic, 1), 0u);
    EXPECT_EQ(Assets::getBitmapData(String("pic")), pic);
    rt::Ref<plat::app::Future> again = Assets::loadBitmapData(String("pic"));
    EXPECT_TRUE(again->isComplete);  // a valid cached entry completes at once
    EXPECT_EQ(again->value.as<display::BitmapData>(), pic);
    // An uncached load decodes the picture again and does not replace the entry that the first
    // load made.
    rt::Ref<plat::app::Future> uncached = Assets::loadBitmapData(String("pic"), false);
    ASSERT_TRUE(settle(uncached));
    EXPECT_NE(uncached->value.as<display::BitmapData>(), pic);
    EXPECT_EQ(Assets::cache->getBitmapData(String("pic")), pic);

    rt::Ref<plat::app::Future> font = Assets::loadFont(String("font"));
    ASSERT_TRUE(settle(font));
    rt::Ref<text::Font> loaded = font->value.as<text::Font>();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->get_fontName(), "Liberation Sans");
    EXPECT_EQ(Assets::getFont(String("font")), loaded);
    EXPECT_TRUE(PlatAssets::cache->font->has("font"));  // fonts are loaded with the registry's cache on
    rt::Ref<plat::app::Future> cachedFont = Assets::loadFont(String("font"));
    EXPECT_TRUE(cachedFont->isComplete);
    EXPECT_EQ(cachedFont->value.as<text::Font>(), loaded);

    // For bytes the test checks the delivered value alone; the library's raw bytes arrive as a
    // display-level byte array.
    rt::Ref<plat::app::Future> bytes = Assets::loadBytes(String("data"));
    ASSERT_TRUE(settle(bytes));
    ASSERT_TRUE(bytes->value.as<ByteArrayData>());
    EXPECT_EQ(ByteArray::toString(bytes->value.as<ByteArrayData>()), "bytes!");
    rt::Ref<plat::app::Future> text = Assets::loadText(String("note"));
    ASSERT_TRUE(settle(text));
    EXPECT_EQ(text->value.toString(), "a note");
}

TEST_F(AssetsFacadeLoadTest, FailedLoadsFailTheFutureAndCacheNothing) {
    library->entry(String("blank")).type = String("IMAGE");
    // The slot is present but holds null, so there is no file to fail on. The facade must turn the
    // empty result into an error itself, which is why this message has its own prefix.
    library->entry(String("blank")).cached[AssetEntry::CachedImage] = rt::Dynamic();
    const std::string missing = dir.path.string() + "/missing.bin";
    // The application here has not finished its preloading, which the registry mentions.
    const std::string pending = ", or it is not yet preloaded";
    struct Case {
        const char* name;
        rt::Ref<plat::app::Future> future;
        std::string error;
    };
    // Building the array starts all the loads before the first is waited for, so they are pending
    // together and must not disturb each other.
    const Case cases[] = {
        {"an image that is null", Assets::loadBitmapData(String("blank")), "[Assets] Could not load Image \"blank\""},
        {"a file that is no image", Assets::loadBitmapData(String("notImage")), ""},
        {"no such library", Assets::loadBitmapData(String("zz:pic")), "There is no asset library named \"zz\"" + pending},
        {"no such image", Assets::loadBitmapData(String("note")), "There is no IMAGE asset with an ID of \"note\""},
        {"a file that holds no face", Assets::loadFont(String("notFont")), ""},
        {"a missing file", Assets::loadBytes(String("gone")), "Cannot load file: " + missing},
        {"a text in no library", Assets::loadText(String("zz:note")), "There is no asset library named \"zz\"" + pending},
    };
    for (const Case& c : cases) {
        // The wait succeeds for a failed future too; whether it failed is asked separately on the
        // next line.
        ASSERT_TRUE(settle(c.future)) << c.name;
        EXPECT_TRUE(c.future->isError) << c.name;
        EXPECT_EQ(errorOf(c.future), c.error) << c.name;
    }
    // A failed load must leave no entry behind, or a later getter would find a useless value under
    // the id.
    for (const char* id : {"blank", "notImage", "zz:pic", "note"}) EXPECT_FALSE(Assets::cache->hasBitmapData(String(id))) << id;
    EXPECT_FALSE(Assets::cache->hasFont(String("notFont")));
}

}  // namespace
}  // namespace kite::utils
