#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kite/KiteTest.h"
#include "kite/display/BitmapData.h"
#include "kite/display/MovieClip.h"
#include "kite/events/Event.h"
#include "kite/media/Sound.h"
#include "kite/utils/AssetCache.h"
#include "kite/utils/AssetLibrary.h"
#include "kite/utils/Assets.h"
#include "plat/app/Future.h"
#include "plat/media/AudioBuffer.h"
#include "plat/utils/AssetCache.h"
#include "plat/utils/AssetManifest.h"
#include "plat/utils/Assets.h"
#include "plat/utils/Log.h"
#include "runtime/Function.h"
#include "runtime/Thrown.h"

namespace kite::utils {
namespace {

using plat::utils::AssetEntry;
using PlatAssets = plat::utils::Assets;
using rt::String;

// A display-level library holding a movie clip under every id; it records the ids it was asked for.
struct ClipLibrary : AssetLibrary {
    std::vector<std::string> asked;
    bool local = true;
    bool exists(const String& id, const String& type) override {
        return type == "MOVIE_CLIP" ? true : AssetLibrary::exists(id, type);
    }
    bool isLocal(const String&, const String&) override { return local; }
    rt::Ref<display::MovieClip> getMovieClip(const String& id) override {
        asked.push_back(id.str());
        return rt::make<display::MovieClip>();
    }
};

rt::Ref<plat::utils::AssetLibrary> soundLibrary(std::initializer_list<const char*> ids) {
    auto lib = rt::make<plat::utils::AssetLibrary>();
    for (const char* id : ids) {
        lib->entry(String(id)).type = String("SOUND");
        lib->entry(String(id)).cached[AssetEntry::CachedAudio] = rt::Dynamic(rt::make<plat::media::AudioBuffer>());
        lib->entry(String(id)).cached[AssetEntry::CachedText] = rt::Dynamic(String(std::string("text of ") + id));
    }
    return lib;
}

std::string errorOf(const rt::Ref<plat::app::Future>& f) {
    return f->isError ? f->error.toString().str() : std::string("(no error)");
}

struct AssetsFacadeTest : KiteTest {
    void TearDown() override {
        plat::utils::Log::throwErrors = true;
        KiteTest::TearDown();
    }
};

TEST_F(AssetsFacadeTest, MovieClipIdsSplitAtTheFirstColon) {
    auto ui = rt::make<ClipLibrary>();
    Assets::registerLibrary(String("ui"), ui);
    Assets::registerLibrary(String("menu"), ui);
    Assets::registerLibrary(String("default"), ui);
    EXPECT_TRUE(Assets::getMovieClip(String("ui:btn:hover")));
    EXPECT_TRUE(Assets::getMovieClip(String("menu:")));
    EXPECT_TRUE(Assets::getMovieClip(String("whole")));
    auto later = Assets::loadMovieClip(String("ui:x"));
    EXPECT_TRUE(later->isComplete);
    EXPECT_EQ(ui->asked, (std::vector<std::string>{"btn:hover", "", "whole", "x"}));

    try {
        Assets::getMovieClip(String("zz:a"));
        ADD_FAILURE() << "no error";
    } catch (const rt::Thrown& t) {
        EXPECT_STREQ(t.what(), "[kite.utils.Assets] ERROR: There is no asset library named \"zz\"");
    }
    EXPECT_EQ(errorOf(Assets::loadMovieClip(String("zz:a"))), "[Assets] There is no asset library named \"zz\"");

    plat::utils::Log::throwErrors = false;
    EXPECT_FALSE(Assets::getMovieClip(String("zz:a")));
    ui->local = false;  // exists, but only asynchronously
    EXPECT_FALSE(Assets::getMovieClip(String("ui:q")));
    PlatAssets::registerLibrary(String("plain"), soundLibrary({"s"}));
    EXPECT_FALSE(Assets::getMovieClip(String("plain:s")));
    EXPECT_EQ(errorOf(Assets::loadMovieClip(String("plain:s"))), "[Assets] There is no MovieClip asset with an ID of \"plain:s\"");
    EXPECT_EQ(ui->asked.size(), 4u);
}

TEST_F(AssetsFacadeTest, SoundsAreCachedByTheWholeId) {
    PlatAssets::registerLibrary(String("default"), soundLibrary({"song", "other"}));
    rt::Ref<media::Sound> a = Assets::getSound(String("song"));
    ASSERT_TRUE(a);
    EXPECT_EQ(Assets::getSound(String("song")), a);
    rt::Ref<media::Sound> b = Assets::getSound(String("default:song"));
    EXPECT_NE(b, a);
    EXPECT_NE(Assets::getSound(String("song"), false), a);
    EXPECT_TRUE(Assets::isLocal(String("song")));

    rt::Ref<media::Sound> loaded;
    Assets::loadSound(String("song"))->onComplete([&](rt::Dynamic v) { loaded = v.as<media::Sound>(); });
    ASSERT_TRUE(loaded);
    EXPECT_NE(loaded, a);
    EXPECT_EQ(Assets::getSound(String("song")), loaded);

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
        outer.audio->set(String(id), rt::Dynamic(1));
        outer.image->set(String(id), rt::Dynamic(1));
        Assets::cache->setSound(String(id), nullptr);
        Assets::cache->setBitmapData(String(id), nullptr);
    }
    Assets::cache->clear(String("ui:"));
    EXPECT_FALSE(Assets::cache->hasSound(String("ui:a")));
    EXPECT_FALSE(Assets::cache->hasBitmapData(String("ui:b")));
    EXPECT_TRUE(Assets::cache->hasSound(String("x")));
    EXPECT_FALSE(outer.audio->has("ui:a"));
    EXPECT_FALSE(outer.image->has("ui:b"));
    EXPECT_TRUE(outer.audio->has("x"));
    Assets::cache->clear();
    EXPECT_FALSE(Assets::cache->hasSound(String("x")));
    EXPECT_TRUE(outer.audio->has("x"));
    EXPECT_TRUE(outer.image->has("x"));

    outer.audio->set(String("absent"), rt::Dynamic(1));
    EXPECT_FALSE(Assets::cache->removeSound(String("absent")));
    EXPECT_FALSE(outer.audio->has("absent"));
}

TEST_F(AssetsFacadeTest, WrappersAnswerAsTheirProxy) {
    auto plain = soundLibrary({"s"});
    auto wrapper = AssetLibrary::displayLevel_(plain);
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(wrapper->proxy_, plain);
    EXPECT_TRUE(wrapper->exists(String("s"), String("SOUND")));
    EXPECT_EQ(wrapper->getText(String("s")).str(), "text of s");
    EXPECT_EQ(wrapper->list(String("SOUND"))->items.size(), 1u);
    EXPECT_EQ(wrapper->getAudioBuffer(String("s")).asObject(), plain->getAudioBuffer(String("s")).asObject());
    EXPECT_FALSE(wrapper->getMovieClip(String("s")));
    EXPECT_TRUE(wrapper->loadMovieClip(String("s"))->isComplete);
    auto clips = rt::make<ClipLibrary>();
    EXPECT_EQ(AssetLibrary::displayLevel_(clips), clips);
    EXPECT_FALSE(AssetLibrary::displayLevel_(nullptr));

    auto manifest = rt::make<plat::utils::AssetManifest>();
    manifest->libraryType = String("kite.utils.AssetLibrary");
    auto own = AssetLibrary::fromManifest(manifest);
    ASSERT_TRUE(own);
    EXPECT_FALSE(own->proxy_);
    EXPECT_TRUE(own->isLocal(String("anything"), String()));
    EXPECT_EQ(errorOf(AssetLibrary::loadFromManifest(nullptr)), "Could not load asset manifest");
}

TEST_F(AssetsFacadeTest, ChangeEventsAndBindings) {
    int heard = 0;
    auto listener = [&](int) {
        return rt::Dynamic(rt::make<rt::Function>([&heard](rt::Args) { ++heard; return rt::Dynamic(); }));
    };
    for (int i = 0; i < 3; ++i) Assets::addEventListener(events::Event::CHANGE, listener(i));
    PlatAssets::onChange->dispatch();
    EXPECT_EQ(heard, 3);

    auto lib = rt::make<ClipLibrary>();
    Assets::registerBinding(String("my.Clip"), lib);
    Assets::unregisterBinding(String("my.Clip"), rt::make<ClipLibrary>());
    EXPECT_TRUE(Assets::libraryBindings->has("my.Clip"));
    Assets::unregisterBinding(String("my.Clip"), lib);
    EXPECT_FALSE(Assets::libraryBindings->has("my.Clip"));
}

}  // namespace
}  // namespace kite::utils
