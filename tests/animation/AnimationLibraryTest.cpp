// The animation library: its load from a bundle, the answers it gives before and after, the alpha
// merge of bitmaps, and its registry of live libraries.
#include "AnimationTest.h"
#include "animation/AnimationLibrary.h"
#include "animation/AnimationSpriteSymbol.h"
#include "demo/AssetSet.h"
#include "demo/PngWriter.h"
#include "kite/display/MovieClip.h"
#include "kite/utils/Assets.h"
#include "plat/app/Future.h"
#include "plat/graphics/Image.h"
#include "plat/graphics/ImageBuffer.h"
#include "plat/utils/AssetBundle.h"
#include "plat/utils/AssetManifest.h"
#include "plat/utils/Bytes.h"
#include "plat/utils/Settling.h"
#include "plat/utils/TempDir.h"
#include "runtime/Anon.h"
#include "runtime/Json.h"

namespace animation {
namespace {

using plat::app::Future;
using rt::String;

struct AnimationLibraryTest : AnimationTest {
    // A bundle of an animation library holding the document and the given pictures.
    static rt::Ref<plat::utils::Bytes> bundle(const std::string& document,
                                              std::vector<std::pair<std::string, demo::Picture>> pictures = {},
                                              std::string type = "animation.AnimationLibrary") {
        demo::Library l("lib");
        l.libraryType = type;
        l.libraryArgs = {"doc.json", "uuid-1"};
        l.add("doc.json", "TEXT", document);
        for (auto& [path, picture] : pictures) l.add(path, "IMAGE", demo::encodePng(picture));
        std::vector<std::uint8_t> bytes = l.bundle();
        auto out = plat::utils::Bytes::alloc(static_cast<int32_t>(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), out->getData());
        return out;
    }
    // The settled outcome of a future: its value, or its error as text.
    struct Outcome {
        rt::Dynamic value;
        std::string error;
        bool settled = false;
    };
    static Outcome settle(const rt::Ref<Future>& f) {
        Outcome o;
        f->onComplete([&](rt::Dynamic v) { o.value = v, o.settled = true; })
            ->onError([&](rt::Dynamic e) { o.error = e.toString().str(), o.settled = true; });
        return o;
    }
    static rt::Ref<AnimationLibrary> load(const std::string& document,
                                          std::vector<std::pair<std::string, demo::Picture>> pictures = {}) {
        Outcome o = settle(AnimationLibrary::loadFromBytes(bundle(document, std::move(pictures))));
        EXPECT_TRUE(o.settled);
        EXPECT_EQ(o.error, "");
        return o.value.as<AnimationLibrary>();
    }
};

const char* kDocument = R"({"frameRate": 12, "root": 2, "symbols": [
    {"type": 4, "id": 1, "className": "a.Shape", "commands": []},
    {"type": 0, "id": 2, "className": "a.Pic", "path": "pic.png", "alpha": "mask.png"},
    {"type": 5, "id": 3, "className": "a.Clip", "frames": [{}, {}]},
    {"type": 5, "id": 4, "frames": [{}]}
]})";

TEST_F(AnimationLibraryTest, AnswersAsTheBaseUntilTheDocumentIsReadThenByClassName) {
    auto library = rt::make<AnimationLibrary>(String("doc.json"), String("u"));
    EXPECT_FALSE(library->getMovieClip(String("")));
    EXPECT_EQ(library->list(String("IMAGE"))->length(), 0);
    EXPECT_FALSE(library->exists(String(""), String("MOVIE_CLIP")));
    EXPECT_FALSE(library->bind(String("a.Clip"), nullptr));
    EXPECT_EQ(AnimationLibrary::get(String("u")), library);

    auto loaded = load(kDocument);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->frameRate, 12);
    EXPECT_FALSE(loaded->preloading);
    EXPECT_EQ(loaded->uuid.str(), "uuid-1");
    EXPECT_EQ(loaded->instanceID.str(), "uuid-1");
    EXPECT_EQ(AnimationLibrary::get(String("uuid-1")), loaded);
    ASSERT_TRUE(loaded->root);
    EXPECT_EQ(loaded->root->id, 3);
    EXPECT_TRUE(loaded->exists(String(""), String("MOVIE_CLIP")));
    EXPECT_TRUE(loaded->exists(String("a.Shape"), String()));
    EXPECT_TRUE(loaded->exists(String("a.Pic"), String("IMAGE")));
    EXPECT_FALSE(loaded->exists(String("a.Nope"), String()));
    EXPECT_FALSE(loaded->exists(String("a.Shape"), String("SOUND")));
    EXPECT_TRUE(loaded->exists(String("doc.json"), String("TEXT"))) << "other types ask the base";
    auto names = loaded->list(String("IMAGE"));
    ASSERT_EQ(names->length(), 4);
    EXPECT_EQ(names->get(0).toString().str(), "");
    EXPECT_EQ(names->get(1).toString().str(), "a.Shape");
    EXPECT_EQ(names->get(2).toString().str(), "a.Pic");
    EXPECT_EQ(names->get(3).toString().str(), "a.Clip");
    EXPECT_TRUE(loaded->bind(String("a.Shape"), nullptr));
    EXPECT_FALSE(loaded->bind(String("a.Nope"), nullptr));
    EXPECT_FALSE(loaded->getMovieClip(String("a.Shape"))) << "not a sprite";
    EXPECT_FALSE(loaded->getMovieClip(String("a.Nope")));

    EXPECT_EQ(kite::utils::Assets::libraryBindings->get("a.Clip").asObject(), loaded.get());
    EXPECT_EQ(rt::Reflect::field(rt::Dynamic(loaded), "symbolsByClassName").asAnon()->size(), 3);

    // Unloading takes only this library's own bindings: not a name another library took since, nor
    // the names of others (enough of them that the bindings are found through their name index).
    auto other = rt::make<AnimationLibrary>(String("other.json"), String("o"));
    kite::utils::Assets::registerBinding(String("a.Shape"), other);
    for (int i = 0; i < 20; ++i) kite::utils::Assets::registerBinding(String("b." + std::to_string(i)), other);
    loaded->unload();
    EXPECT_FALSE(AnimationLibrary::get(String("uuid-1")));
    const rt::Ref<rt::Anon>& bindings = kite::utils::Assets::libraryBindings;
    EXPECT_FALSE(bindings->has("a.Clip"));
    EXPECT_FALSE(bindings->has("a.Pic"));
    EXPECT_EQ(bindings->get("a.Shape").asObject(), other.get());
    ASSERT_EQ(bindings->size(), 21);
    EXPECT_EQ(bindings->fields()[1].name.str(), "b.0") << "the rest keep their order";
    EXPECT_EQ(bindings->get("b.19").asObject(), other.get());
    EXPECT_TRUE(loaded->symbols) << "symbols stay readable";
}

// Both registries list the symbols in document order, by id and by name; a repeated id or class name
// keeps its first place and takes its last symbol. Ids in steps of 1024, in falling order, share their
// low bits, which a table indexed by them directly would crowd into one run.
TEST_F(AnimationLibraryTest, RegistriesKeepDocumentOrderAndTheLastOfARepeatedKey) {
    std::string symbols;
    for (int k = 40; k >= 1; --k)
        symbols += "{\"type\":4,\"id\":" + std::to_string(k * 1024) + ",\"className\":\"c." + std::to_string(k) +
                   "\",\"commands\":[]},";
    symbols += R"({"type":5,"id":2048,"className":"c.dup","frames":[]},)";
    symbols += R"({"type":5,"id":7,"className":"c.7","frames":[]})";
    auto library = rt::make<AnimationLibrary>(String("doc.json"), String("order"));
    library->readDocument_(String("{\"symbols\":[" + symbols + "]}"));

    ASSERT_TRUE(library->symbols && library->symbolsByClassName);
    EXPECT_EQ(library->symbols->size(), 41u);
    EXPECT_EQ(library->symbolsByClassName->size(), 41u);  // c.7 twice
    for (int k = 1; k <= 40; ++k) {
        ASSERT_TRUE(library->symbol(k * 1024)) << k;
        EXPECT_EQ(library->symbol(k * 1024)->id, k * 1024);
    }
    EXPECT_EQ(library->symbol(2048)->className.str(), "c.dup");
    EXPECT_FALSE(library->symbol(1024 * 41));
    EXPECT_EQ(library->symbol(7)->className.str(), "c.7");
    EXPECT_EQ(library->symbolsByClassName->at("c.7"), library->symbol(7));
    EXPECT_EQ(library->symbolsByClassName->at("c.2")->className.str(), "c.2") << "a repeated id leaves the names alone";

    rt::Dynamic idRecord = rt::Reflect::field(rt::Dynamic(library), "symbols");
    rt::Dynamic nameRecord = rt::Reflect::field(rt::Dynamic(library), "symbolsByClassName");
    rt::Anon* byId = idRecord.asAnon();
    rt::Anon* byName = nameRecord.asAnon();
    rt::Ref<rt::Array> listed = library->list(String());
    ASSERT_TRUE(byId && byName);
    ASSERT_EQ(byId->size(), 41);
    ASSERT_EQ(byName->size(), 41);
    ASSERT_EQ(listed->length(), 42);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(byId->fields()[i].name.str(), std::to_string((40 - i) * 1024));
        EXPECT_EQ(byName->fields()[i].name.str(), "c." + std::to_string(40 - i));
        EXPECT_EQ(listed->get(i + 1).toString().str(), "c." + std::to_string(40 - i));
    }
    EXPECT_EQ(byId->fields()[38].value.asObject(), library->symbol(2048).get());
    EXPECT_EQ(byId->fields()[40].name.str(), "7");
    EXPECT_EQ(byName->fields()[33].value.asObject(), library->symbol(7).get()) << "c.7 in its first place";
    EXPECT_EQ(byName->fields()[40].name.str(), "c.dup");
}

TEST_F(AnimationLibraryTest, ProgressTotalSumsEveryListedSize) {
    auto manifest = plat::utils::AssetManifest::parse(String(R"({"libraryType": "animation.AnimationLibrary",
        "libraryArgs": ["doc", "m"], "rootPath": "somewhere", "assets": [
        {"id": "a", "path": "a.png", "type": "IMAGE", "size": 60},
        {"id": "b", "path": "b.txt", "type": "TEXT", "size": 5, "preload": true},
        {"id": "c", "path": "c.txt", "type": "TEXT"}]})"));
    ASSERT_TRUE(manifest);
    auto library = rt::cast<AnimationLibrary>(plat::utils::AssetLibrary::fromManifest(manifest));
    ASSERT_TRUE(library);
    EXPECT_EQ(library->bytesTotal, 65);
    EXPECT_EQ(library->rootPath.str(), "somewhere");
    EXPECT_EQ(library->id.str(), "doc");
}

// The merged image keeps the picture's colour bytes, takes its alpha from the alpha picture's red, and
// is flagged premultiplied; it is cached under its path, and the alpha picture is not cached at all.
TEST_F(AnimationLibraryTest, BitmapsTakeTheirAlphaFromTheRedOfTheAlphaImage) {
    demo::Picture colour(2, 1), alpha(2, 1);
    const std::uint8_t px[2][4] = {{40, 20, 10, 255}, {0, 90, 0, 255}};
    const std::uint8_t mask[2][4] = {{128, 7, 7, 255}, {200, 0, 0, 9}};
    for (int x = 0; x < 2; ++x)
        for (int k = 0; k < 4; ++k) colour.at(x, 0)[k] = px[x][k], alpha.at(x, 0)[k] = mask[x][k];
    auto library = load(kDocument, {{"pic.png", colour}, {"mask.png", alpha}});
    ASSERT_TRUE(library);
    auto image = library->getImage(String("a.Pic")).as<plat::graphics::Image>();
    ASSERT_TRUE(image && image->buffer);
    EXPECT_TRUE(image->get_premultiplied());
    EXPECT_TRUE(image->get_transparent());
    // Colour bytes as they were (decoded RGBA), alpha from the mask's red.
    ASSERT_EQ(image->get_format(), plat::graphics::PixelFormat::RGBA32);
    const plat::utils::UInt8Array& bytes = image->buffer->data;
    const int expected[8] = {40, 20, 10, 128, 0, 90, 0, 200};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(bytes[i], expected[i]) << i;
    EXPECT_EQ(library->getImage(String("pic.png")).asObject(), image.get()) << "merged once, then cached";
    const plat::utils::AssetEntry* maskEntry = library->find(String("mask.png"));
    ASSERT_TRUE(maskEntry);
    EXPECT_FALSE(maskEntry->cached[plat::utils::AssetEntry::CachedImage]);
}

TEST_F(AnimationLibraryTest, BadBundlesAndDocumentsFailTheLoadAndRegisterNothing) {
    struct Case {
        rt::Ref<plat::utils::Bytes> bytes;
        std::string error;
    };
    const Case cases[] = {
        {bundle(kDocument, {}, ""), "Bundle is not an AnimationLibrary"},
        {bundle("{\"symbols\": [", {}), "JSON"},
        {bundle("{\"symbols\": [{\"type\": 4, \"id\": 7}]}"), "Invalid animation data: commands in symbol 7"},
        {bundle("[1, 2]"), "Invalid animation data: symbols"},
    };
    for (const Case& c : cases) {
        Outcome o = settle(AnimationLibrary::loadFromBytes(c.bytes));
        EXPECT_TRUE(o.settled);
        EXPECT_NE(o.error.find(c.error == "JSON" ? "" : c.error), std::string::npos) << o.error;
        EXPECT_FALSE(o.error.empty());
    }
    auto library = AnimationLibrary::get(String("uuid-1"));
    ASSERT_TRUE(library) << "made, then refused its document";
    EXPECT_FALSE(library->symbols);
    EXPECT_TRUE(library->preloading);
}

// A library read from a folder, whose images are read and decoded on workers and merged on the main
// thread during a later update.
struct AnimationLibraryFolderTest : plat::testing_::Settling {
    plat::testing_::TempDir dir;

    void SetUp() override {
        Settling::SetUp();
        kite::registerClasses();
        registerClasses();
    }
    void png(const char* name, const std::uint8_t (&pixels)[2][4]) {
        demo::Picture p(2, 1);
        for (int x = 0; x < 2; ++x) std::copy(pixels[x], pixels[x] + 4, p.at(x, 0));
        std::vector<std::uint8_t> bytes = demo::encodePng(p);
        dir.file(name, std::string(bytes.begin(), bytes.end()));
    }
    rt::Ref<AnimationLibrary> load() {
        dir.file("doc.json", R"({"frameRate": 12, "root": 0, "symbols": [
            {"type": 5, "id": 1, "frames": [{}]},
            {"type": 0, "id": 2, "className": "a.Lone", "path": "lone.png"},
            {"type": 0, "id": 3, "className": "a.Pic", "path": "pic.png", "alpha": "mask.png"},
            {"type": 0, "id": 4, "className": "a.Broken", "path": "broken.png", "alpha": "gone.png"}]})");
        auto manifest = plat::utils::AssetManifest::parse(String(R"({"libraryType": "animation.AnimationLibrary",
            "libraryArgs": ["doc.json", "uuid-folder"], "assets": [
            {"id": "doc.json", "path": "doc.json", "type": "TEXT"}, {"id": "pic.png", "path": "pic.png", "type": "IMAGE"},
            {"id": "mask.png", "path": "mask.png", "type": "IMAGE"}, {"id": "lone.png", "path": "lone.png", "type": "IMAGE"},
            {"id": "broken.png", "path": "broken.png", "type": "IMAGE"}, {"id": "gone.png", "path": "gone.png", "type": "IMAGE"}]})"),
            String(dir.path.string()));
        auto library = rt::cast<AnimationLibrary>(plat::utils::AssetLibrary::fromManifest(manifest));
        EXPECT_TRUE(library);
        if (!library) return nullptr;
        auto loaded = library->load();
        EXPECT_TRUE(settle(loaded));
        EXPECT_TRUE(loaded->isComplete) << (loaded->isError ? loaded->error.toString().str() : "");
        EXPECT_FALSE(library->preloading);
        return library;
    }
    static std::vector<int> bytesOf(const rt::Ref<plat::graphics::Image>& image) {
        const plat::utils::UInt8Array& data = image->buffer->data;
        std::vector<int> out;
        for (int i = 0; i < 8; ++i) out.push_back(data[i]);
        return out;
    }
};

// The merge of a separate alpha image, asynchronously: the colour image, then the alpha image, then the
// merge on the main thread; the merged image is cached under its path and the alpha image is not.
TEST_F(AnimationLibraryFolderTest, LoadImageMergesTheAlphaImageOnceBothAreIn) {
    const std::uint8_t colour[2][4] = {{40, 20, 10, 255}, {0, 90, 0, 255}};
    const std::uint8_t mask[2][4] = {{128, 7, 7, 255}, {200, 0, 0, 9}};
    png("pic.png", colour);
    png("mask.png", mask);
    png("lone.png", colour);
    png("broken.png", colour);
    auto library = load();
    ASSERT_TRUE(library);

    struct Case {
        const char* id;
        std::vector<int> bytes;  // the colour bytes, the alpha from the mask's red when merged
        bool premultiplied;
    };
    const Case cases[] = {
        {"a.Pic", {40, 20, 10, 128, 0, 90, 0, 200}, true},
        {"pic.png", {40, 20, 10, 128, 0, 90, 0, 200}, true},
        {"a.Lone", {40, 20, 10, 255, 0, 90, 0, 255}, false},  // no alpha image names its path
    };
    for (const Case& c : cases) {
        library->entry(String("pic.png")).cached[plat::utils::AssetEntry::CachedImage].reset();
        library->alphaCheck.clear();
        auto later = library->loadImage(String(c.id));
        EXPECT_FALSE(later->isComplete) << c.id;
        ASSERT_TRUE(settle(later)) << c.id;
        ASSERT_TRUE(later->isComplete) << c.id << ": " << later->error.toString().str();
        auto image = later->value.as<plat::graphics::Image>();
        ASSERT_TRUE(image && image->buffer) << c.id;
        EXPECT_EQ(bytesOf(image), c.bytes) << c.id;
        EXPECT_EQ(image->buffer->premultiplied, c.premultiplied) << c.id;
        EXPECT_EQ(library->alphaCheck.count(c.premultiplied ? "pic.png" : "lone.png"), 1u) << c.id;
        if (c.premultiplied) {
            EXPECT_EQ(library->getImage(String(c.id)).asObject(), image.get()) << "cached merged";
        }
    }
    const plat::utils::AssetEntry* maskEntry = library->find(String("mask.png"));
    ASSERT_TRUE(maskEntry);
    EXPECT_FALSE(maskEntry->cached[plat::utils::AssetEntry::CachedImage]);

    // While a merge is pending the path is not yet marked, so an image asked for meanwhile is merged
    // too (rather than handed out without its alpha); the finished load then caches its own merge.
    library->entry(String("pic.png")).cached[plat::utils::AssetEntry::CachedImage].reset();
    library->alphaCheck.clear();
    auto pending = library->loadImage(String("a.Pic"));
    auto meanwhile = library->getImage(String("a.Pic")).as<plat::graphics::Image>();
    ASSERT_TRUE(meanwhile);
    EXPECT_EQ(bytesOf(meanwhile), cases[0].bytes);
    ASSERT_TRUE(settle(pending));
    EXPECT_EQ(bytesOf(pending->value.as<plat::graphics::Image>()), cases[0].bytes);
    EXPECT_EQ(library->getImage(String("a.Pic")).asObject(), pending->value.asObject());

    // An alpha image that cannot be read fails the load; nothing is marked or cached.
    library->alphaCheck.clear();
    auto broken = library->loadImage(String("a.Broken"));
    ASSERT_TRUE(settle(broken));
    EXPECT_TRUE(broken->isError);
    EXPECT_EQ(library->alphaCheck.count("broken.png"), 0u);
    EXPECT_FALSE(library->find(String("broken.png"))->cached[plat::utils::AssetEntry::CachedImage]);
}

// A library document that no record names is read beneath the library's root, and refused with the
// root's message wherever it would lead out: up, from the top, through a link, or up behind a scheme
// that the request layer reads from disk (only http:// and https:// go to the network).
TEST_F(AnimationLibraryFolderTest, ADocumentOfNoRecordStaysBeneathTheRoot) {
    const char* document = R"({"frameRate": 12, "root": 0, "symbols": [{"type": 5, "id": 1, "frames": [{}]}]})";
    plat::testing_::TempDir outside;
    const std::string elsewhere = outside.file("doc.json", document);
    std::filesystem::create_directories(dir.path / "lib" / "sub");
    dir.file("lib/sub/doc.json", document);
    std::filesystem::create_symlink(elsewhere, dir.path / "lib" / "link.json");
    std::filesystem::create_directories(dir.path / "lib" / "x:");
    struct Case {
        std::string id;
        const char* refused;  // the error's text; null when the document loads
    };
    const Case cases[] = {
        {"sub/doc.json", nullptr},
        {"../../" + outside.path.filename().string() + "/doc.json", "Asset path outside the asset root"},
        {elsewhere, "Asset path outside the asset root"},
        {"link.json", "Asset path outside the asset root"},
        {"x://../../" + outside.path.filename().string() + "/doc.json", "Asset path outside the asset root"},
    };
    for (const Case& c : cases) {
        auto manifest = plat::utils::AssetManifest::parse(
            String(R"({"libraryType": "animation.AnimationLibrary", "libraryArgs": [)" + rt::Json::stringify(rt::Dynamic(String(c.id))).str() +
                   R"(, "uuid-)" + std::to_string(&c - cases) + R"("], "assets": []})"),
            String((dir.path / "lib").string()));
        auto library = rt::cast<AnimationLibrary>(plat::utils::AssetLibrary::fromManifest(manifest));
        ASSERT_TRUE(library) << c.id;
        auto loaded = library->load();
        ASSERT_TRUE(settle(loaded)) << c.id;
        if (!c.refused) {
            EXPECT_TRUE(loaded->isComplete) << c.id << ": " << loaded->error.toString().str();
            continue;
        }
        ASSERT_TRUE(loaded->isError) << c.id;
        EXPECT_EQ(loaded->error.toString().str(), std::string(c.refused) + ": \"" + c.id + "\"") << c.id;
    }
}

}  // namespace
}  // namespace animation
