// The demo asset set that the build generates (tools/), read the way the player reads it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <fstream>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "ManifestFixture.h"
#include "demo/DemoAssets.h"
#include "demo/OggWriter.h"
#include "demo/Piece.h"
#include "demo/PngWriter.h"
#include "animation/AnimationDynamicTextSymbol.h"
#include "animation/AnimationSpriteSymbol.h"
#include "kite/display/MovieClip.h"
#include "kite/display/Shape.h"
#include "kite/text/StaticText.h"
#include "demo/ZipWriter.h"
#include "animation/AnimationLibrary.h"
#include "plat/Classes.h"
#include "plat/app/Future.h"
#include "plat/graphics/Image.h"
#include "plat/media/AudioBuffer.h"
#include "plat/utils/AssetBundle.h"
#include "plat/utils/AssetLibrary.h"
#include "plat/utils/AssetManifest.h"
#include "plat/utils/Assets.h"
#include "plat/utils/Bytes.h"
#include "plat/utils/Preloader.h"
#include "player/entry/Entry.h"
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

struct DemoAssetsTest : ManifestFixture {
    void SetUp() override {
        ManifestFixture::SetUp();
        entry::registerAll();
    }
};

// The names `unzip -Z1` lists for an archive, one a line.
std::vector<std::string> zipNames(const fs::path& archive) {
    std::string command = "unzip -Z1 '" + archive.string() + "'";
    std::vector<std::string> names;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return names;
    char line[512];
    while (fgets(line, sizeof line, pipe)) {
        std::string name(line);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
        names.push_back(name);
    }
    pclose(pipe);
    return names;
}

// Puts the working directory back however the test ends.
struct InDirectory {
    explicit InDirectory(const fs::path& dir) : before(fs::current_path()) { fs::current_path(dir); }
    ~InDirectory() { fs::current_path(before); }
    fs::path before;
};

// A fresh folder under the temporary directory, removed at the end.
struct TempDir {
    TempDir() : path(fs::temp_directory_path() / ("demoassets-" + std::to_string(getpid()))) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

std::vector<std::uint8_t> fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The generator writes the same bytes on every run, the build's tree included.
TEST_F(DemoAssetsTest, GeneratorOutputIsTheSameOnEveryRun) {
    TempDir a;
    demo::writeDemoAssets(a.path / "one");
    demo::writeDemoAssets(a.path / "two");
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(a.path / "one")) {
        if (!entry.is_regular_file()) continue;
        fs::path relative = fs::relative(entry.path(), a.path / "one");
        SCOPED_TRACE(relative.string());
        std::vector<std::uint8_t> bytes = fileBytes(entry.path());
        EXPECT_FALSE(bytes.empty());
        EXPECT_EQ(bytes, fileBytes(a.path / "two" / relative));
        EXPECT_EQ(bytes, fileBytes(kRoot / relative));
        ++files;
    }
    EXPECT_EQ(files, 6);
}

// The writers at their edge sizes, read back by the player's own readers.
TEST_F(DemoAssetsTest, WritersHandleEdgeSizes) {
    TempDir dir;
    // Zip: an empty entry, one byte, bytes that do not compress (stored), a long run (deflated).
    std::vector<std::uint8_t> noise(300);
    std::uint32_t state = 1;
    for (auto& v : noise) v = static_cast<std::uint8_t>((state = state * 1103515245u + 12345u) >> 24);
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> entries{
        {"empty", {}}, {"one", {42}}, {"noise", noise}, {"run", std::vector<std::uint8_t>(5000, 7)}};
    demo::ZipWriter zip;
    for (const auto& [name, bytes] : entries) zip.add(name, bytes);
    demo::writeFile(dir.path / "edge.zip", zip.finish());
    auto bundle = plat::utils::AssetBundle::fromFile(String((dir.path / "edge.zip").string()));
    ASSERT_TRUE(bundle);
    for (const auto& [name, bytes] : entries) {
        SCOPED_TRACE(name);
        auto read = bundle->data->get(name).as<plat::utils::Bytes>();
        ASSERT_TRUE(read);
        std::span<const std::uint8_t> got = read->span();
        EXPECT_EQ(std::vector<std::uint8_t>(got.begin(), got.end()), bytes);
    }
    EXPECT_THROW(demo::ZipWriter().add("", "x"), std::runtime_error);

    // PNG: one pixel, and a picture one pixel high; no pixels at all is refused.
    for (auto [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {7, 1}}) {
        demo::Picture picture(w, h);
        for (int x = 0; x < w; ++x) picture.at(x, 0)[0] = picture.at(x, 0)[3] = 255;
        demo::writeFile(dir.path / "edge.png", demo::encodePng(picture));
        auto image = plat::graphics::Image::fromFile(String((dir.path / "edge.png").string()));
        ASSERT_TRUE(image) << w << "x" << h;
        EXPECT_EQ(image->width, w);
        EXPECT_EQ(image->height, h);
    }
    EXPECT_THROW(demo::encodePng(demo::Picture(0, 3)), std::runtime_error);

    // Ogg Vorbis: no samples, one sample, and not a whole number of the encoder's chunks.
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{1025}}) {
        demo::writeFile(dir.path / "edge.ogg", demo::encodeOggVorbis(std::vector<float>(n, 0.5f), 22050, 0.1f));
        auto sound = plat::media::AudioBuffer::fromFile(String((dir.path / "edge.ogg").string()));
        ASSERT_TRUE(sound) << n;
        EXPECT_EQ(sound->channels, 1);
        EXPECT_EQ(sound->data.get_length(), static_cast<std::int32_t>(n * 2)) << n << " 16-bit samples";
    }
    EXPECT_THROW(demo::encodeOggVorbis({}, 0, 0.1f), std::runtime_error);
}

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
         {{"images/moon.png", 96, 96}, {"images/moon_alpha.png", 96, 96}, {"images/star.png", 32, 32},
          {"images/play_button.png", 96, 96}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto bundle = plat::utils::AssetBundle::fromFile(String((kRoot / c.file).string()));
        ASSERT_TRUE(bundle && bundle->data->has("library.json"));
        auto manifest =
            plat::utils::AssetManifest::fromBytes(bundle->data->get("library.json").as<plat::utils::Bytes>());
        ASSERT_TRUE(manifest && manifest->get_assets());
        EXPECT_EQ(manifest->name.str(), c.name);
        EXPECT_EQ(manifest->libraryType.str(), "animation.AnimationLibrary");
        ASSERT_TRUE(manifest->libraryArgs && manifest->libraryArgs->length() == 2);
        EXPECT_EQ(manifest->libraryArgs->get(0).toString().str(), c.name + ".json");
        auto library = plat::utils::AssetLibrary::fromBundle(bundle);
        ASSERT_TRUE(rt::cast<animation::AnimationLibrary>(library));
        // The archive holds exactly the manifest and what it lists, in that order.
        std::vector<std::string> names{"library.json"};
        for (int32_t i = 0; i < manifest->get_assets()->length(); ++i)
            names.push_back(manifest->get_assets()->get(i).asAnon()->get("path").toString().str());
        EXPECT_EQ(zipNames(kRoot / c.file), names);
        for (int32_t i = 0; i < manifest->get_assets()->length(); ++i) {
            rt::Anon* record = manifest->get_assets()->get(i).asAnon();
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
    InDirectory in(kRoot);
    ManifestResources::init(rt::Dynamic());
    auto preloader = rt::make<plat::utils::Preloader>();
    int completions = 0;
    preloader->onComplete->add([&] { ++completions; });
    for (auto& name : ManifestResources::preloadLibraryNames) preloader->addLibraryName(name);
    preloader->load();  // no application window: the file pool reads inside the call
    EXPECT_EQ(completions, 1);
    auto loading = rt::cast<animation::AnimationLibrary>(Assets::getLibrary(String("loading")));
    ASSERT_TRUE(loading && loading->root);
    EXPECT_TRUE(loading->getImage(String("loading/spinner.png")).as<plat::graphics::Image>());

    std::string text = Assets::getText(String("data/vorpelline.dat")).str();
    size_t newline = text.find('\n');
    ASSERT_NE(newline, std::string::npos) << text;
    rt::Dynamic size = rt::Json::parse(text.substr(0, newline));
    EXPECT_EQ(size.asAnon()->get("width").toInt(), 640);
    EXPECT_EQ(size.asAnon()->get("height").toInt(), 480);
    rt::Dynamic frames = rt::Json::parse(text.substr(newline + 1));
    ASSERT_TRUE(frames.asAnon());
    int songs = 0;
    std::set<std::string> names;
    for (const auto& f : frames.asAnon()->fields()) {
        if (f.value.toString() == "none") continue;
        names.insert(f.value.toString().str());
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

    // The piece's caption counts the songs it has.
    rt::Ref<animation::AnimationLibrary> piece;
    Assets::loadLibrary(String("vorpelline"))->onComplete([&](rt::Dynamic v) {
        piece = v.as<animation::AnimationLibrary>();
    });
    ASSERT_TRUE(piece);
    const char* counts[] = {"no", "one", "two", "three", "four", "five"};
    ASSERT_LT(names.size(), std::size(counts));
    std::vector<std::string> captions;
    for (const auto& [id, symbol] : *piece->symbols)
        if (auto text = rt::cast<animation::AnimationDynamicTextSymbol>(symbol))
            if (text->text.str().ends_with(" songs")) captions.push_back(text->text.str());
    EXPECT_EQ(captions, std::vector<std::string>{std::string("a night in ") + counts[names.size()] + " songs"});
}

}  // namespace
}  // namespace player

namespace player {
namespace {

// The piece as the player loads it: from disk through the registry, every symbol kind, its labels, and
// a moon whose colour was premultiplied by the alpha image it is merged with.
TEST_F(DemoAssetsTest, ThePieceLoadsThroughTheRegistryWithEverySymbolKind) {
    InDirectory in(kRoot);
    ManifestResources::init(rt::Dynamic());
    rt::Ref<animation::AnimationLibrary> library;
    std::string error;
    Assets::loadLibrary(String("vorpelline"))
        ->onComplete([&](rt::Dynamic v) { library = v.as<animation::AnimationLibrary>(); })
        ->onError([&](rt::Dynamic e) { error = e.toString().str(); });
    ASSERT_TRUE(library) << error;
    EXPECT_EQ(library->frameRate, demo::piece::kFrameRate);
    std::set<std::string> kinds;
    for (const auto& [id, symbol] : *library->symbols) kinds.insert(rt::Registry::classOf(*symbol)->name.str());
    EXPECT_EQ(kinds, (std::set<std::string>{"animation.AnimationBitmapSymbol", "animation.AnimationButtonSymbol",
                                            "animation.AnimationDynamicTextSymbol", "animation.AnimationFontSymbol",
                                            "animation.AnimationShapeSymbol", "animation.AnimationSpriteSymbol",
                                            "animation.AnimationStaticTextSymbol"}));
    ASSERT_TRUE(library->root);
    const auto& frames = library->root->frames;
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(demo::piece::kFrames));
    std::map<int, std::string> labels;
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (frames[i]->labels) labels[static_cast<int>(i) + 1] = frames[i]->labels->at(0).str();
    EXPECT_EQ(labels, (std::map<int, std::string>{{demo::piece::kStopFrame, "stop"},
                                                  {demo::piece::kStopFrame + 1, "play"},
                                                  {demo::piece::kLoopFrame, "loop"}}));
    EXPECT_LT(demo::piece::kLoopFrame, demo::piece::kFrames - 1);

    // Its root movie: an opaque backdrop of the design size at the bottom, the named children, and the
    // twinkle that frame 20 removes and frame 30 places again; the placed font adds nothing. The disc
    // masks the tile and, while it is there, the twinkle, through an extra instance of itself.
    auto clip = library->getMovieClip(String(""));
    ASSERT_TRUE(clip);
    clip->stop();
    auto backdrop = rt::cast<kite::display::Shape>(clip->getChildAt(0));
    ASSERT_TRUE(backdrop);
    EXPECT_EQ(backdrop->get_width(), demo::piece::kDesignWidth);
    EXPECT_EQ(backdrop->get_height(), demo::piece::kDesignHeight);
    for (int32_t f = 1; f <= demo::piece::kFrames; ++f) {
        clip->gotoAndStop(rt::Dynamic(f));
        SCOPED_TRACE(f);
        EXPECT_EQ(clip->get_numChildren(), f >= 20 && f < 30 ? 9 : 11);
        EXPECT_TRUE(clip->getChildByName(String("moon")));
        EXPECT_TRUE(rt::cast<kite::text::StaticText>(clip->getChildByName(String("title"))));
    }
    EXPECT_EQ(clip->get_currentFrameLabel(), rt::String());
    clip->gotoAndStop(rt::Dynamic(demo::piece::kStopFrame));
    EXPECT_EQ(clip->get_currentFrameLabel().str(), "stop");


    // The moon's colour never exceeds the alpha it is merged with: it was premultiplied.
    auto bundle = plat::utils::AssetBundle::fromFile(String((kRoot / "lib/vorpelline.zip").string()));
    ASSERT_TRUE(bundle);
    auto picture = [&](const char* path) {
        return plat::graphics::Image::fromBytes(bundle->data->get(path).as<plat::utils::Bytes>());
    };
    auto moon = picture("images/moon.png"), alpha = picture("images/moon_alpha.png");
    ASSERT_TRUE(moon && alpha);
    int covered = 0;
    for (int32_t y = 0; y < moon->height; ++y)
        for (int32_t x = 0; x < moon->width; ++x) {
            uint32_t c = static_cast<uint32_t>(moon->getPixel32(x, y, plat::graphics::PixelFormat::ARGB32));
            uint32_t a = static_cast<uint32_t>(alpha->getPixel32(x, y, plat::graphics::PixelFormat::ARGB32));
            uint32_t coverage = (a >> 16) & 0xFF;
            ASSERT_EQ(c >> 24, 0xFFu);
            ASSERT_LE((c >> 16) & 0xFF, coverage);
            ASSERT_LE((c >> 8) & 0xFF, coverage);
            ASSERT_LE(c & 0xFF, coverage);
            covered += coverage > 0;
        }
    EXPECT_GT(covered, 0);
}

}  // namespace
}  // namespace player
