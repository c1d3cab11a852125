// The demo asset set that the build generates (tools/), read the way the player reads it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ManifestFixture.h"
#include "plat/Classes.h"
#include "plat/graphics/Image.h"
#include "plat/media/AudioBuffer.h"
#include "plat/utils/AssetBundle.h"
#include "plat/utils/AssetLibrary.h"
#include "plat/utils/AssetManifest.h"
#include "plat/utils/Assets.h"
#include "plat/utils/Bytes.h"
#include "plat/utils/Preloader.h"
#include "player/entry/ManifestResources.h"
#include "runtime/Anon.h"
#include "runtime/Json.h"
#include "runtime/Registry.h"

namespace player {
namespace {

namespace fs = std::filesystem;
using plat::utils::Assets;
using rt::String;

const fs::path kRoot = KITE_DEMO_ASSETS_DIR;

struct DemoAssetsTest : ManifestFixture {};

struct Picture {
    std::string id;
    int width, height;
};

// Each bundle makes the library its "library.json" describes: that name, exactly its records, each
// reachable under its type, every picture decoded (these at their drawn size).
TEST_F(DemoAssetsTest, BundlesGiveTheLibrariesOfTheirManifest) {
    struct Case {
        std::string file, name;
        std::vector<Picture> pictures;
    };
    const std::vector<Case> cases{
        {"lib/loading.zip", "loading",
         {{"loading/spinner.png", 48, 48}, {"loading/bar_frame.png", 204, 20}, {"loading/bar_fill.png", 200, 16}}},
        {"lib/vorpelline.zip", "vorpelline",
         {{"images/backdrop.png", 320, 240}, {"images/moon.png", 96, 96}, {"images/star.png", 32, 32},
          {"images/play_button.png", 96, 96}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto bundle = plat::utils::AssetBundle::fromFile(String((kRoot / c.file).string()));
        ASSERT_TRUE(bundle && bundle->data->has("library.json"));
        auto manifest =
            plat::utils::AssetManifest::fromBytes(bundle->data->get("library.json").as<plat::utils::Bytes>());
        ASSERT_TRUE(manifest && manifest->assets);
        EXPECT_EQ(manifest->name.str(), c.name);
        auto library = plat::utils::AssetLibrary::fromBundle(bundle);
        ASSERT_TRUE(library);
        EXPECT_EQ(library->list(String())->length(), manifest->assets->length());
        for (int32_t i = 0; i < manifest->assets->length(); ++i) {
            rt::Anon* record = manifest->assets->get(i).asAnon();
            ASSERT_TRUE(record);
            String id = record->get("id").toString();
            EXPECT_TRUE(library->exists(id, record->get("type").toString())) << id.str();
            // The recorded size is the entry's, so preload progress adds up to the bytes read.
            auto bytes = bundle->data->get(record->get("path").toString().view()).as<plat::utils::Bytes>();
            ASSERT_TRUE(bytes) << id.str();
            EXPECT_EQ(record->get("size").toInt(), bytes->length) << id.str();
            if (record->get("type").toString() == "IMAGE") {
                EXPECT_TRUE(library->getImage(id).as<plat::graphics::Image>()) << id.str();
            }
        }
        for (const Picture& p : c.pictures) {
            auto image = library->getImage(String(p.id)).as<plat::graphics::Image>();
            ASSERT_TRUE(image) << p.id;
            EXPECT_EQ(image->width, p.width) << p.id;
            EXPECT_EQ(image->height, p.height) << p.id;
        }
    }
}

// The build's asset folder preloads from its working directory as start-up does it; the data file
// then gives the design size and names songs that the default library holds as playable Vorbis.
TEST_F(DemoAssetsTest, GeneratedTreePreloadsAndItsDataFileNamesItsSongs) {
    fs::path before = fs::current_path();
    fs::current_path(kRoot);
    ManifestResources::init(rt::Dynamic());
    auto preloader = rt::make<plat::utils::Preloader>();
    int completions = 0;
    preloader->onComplete->add([&] { ++completions; });
    for (auto& name : ManifestResources::preloadLibraryNames) preloader->addLibraryName(name);
    preloader->load();  // no application window: the file pool reads inside the call
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(Assets::getImage(String("loading:loading/spinner.png")).as<plat::graphics::Image>());

    std::string text = Assets::getText(String("data/vorpelline.dat")).str();
    size_t newline = text.find('\n');
    ASSERT_NE(newline, std::string::npos) << text;
    rt::Dynamic size = rt::Json::parse(text.substr(0, newline));
    EXPECT_EQ(size.asAnon()->get("width").toInt(), 640);
    EXPECT_EQ(size.asAnon()->get("height").toInt(), 480);
    rt::Dynamic frames = rt::Json::parse(text.substr(newline + 1));
    ASSERT_TRUE(frames.asAnon());
    int songs = 0;
    for (const auto& f : frames.asAnon()->fields()) {
        if (f.value.toString() == "none") continue;
        String id("data/audio/" + f.value.toString().str() + ".ogg");
        EXPECT_TRUE(Assets::exists(id, String("MUSIC"))) << id.str();
        auto sound = plat::media::AudioBuffer::fromFile(Assets::getPath(id));
        ASSERT_TRUE(sound) << id.str();
        EXPECT_EQ(sound->channels, 1);
        EXPECT_EQ(sound->sampleRate, 22050);
        EXPECT_GT(sound->data.get_length(), 22050 * 2) << "at least a second of 16-bit samples";
        ++songs;
    }
    EXPECT_EQ(songs, 2);
    fs::current_path(before);
}

}  // namespace
}  // namespace player
