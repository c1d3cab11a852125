// Sounds and fonts in asset libraries: decoded from bundle entries, read from files through the
// audio and font requests, made from "className" classes, and reached through the registry.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <filesystem>

#include "../media/TestSounds.h"
#include "Settling.h"
#include "plat/media/AudioBuffer.h"
#include "plat/text/Font.h"
#include "plat/utils/AssetBundle.h"
#include "plat/utils/AssetCache.h"
#include "plat/utils/AssetLibrary.h"
#include "plat/utils/AssetManifest.h"
#include "plat/utils/Assets.h"
#include "plat/utils/Bytes.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Reflect.h"

namespace plat::utils {
namespace {

using media::AudioBuffer;
using plat::testing_::thrownText;
using rt::Dynamic;
using rt::String;
namespace fs = std::filesystem;

// The tests need this font installed: copy_file in SetUp throws if the file is not there.
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Asset classes a manifest can name.
struct Tone : AudioBuffer {};
// Having its own type lets a cast to Face tell a font made from the class name from one decoded
// out of a file.
struct Face : text::Font {};

struct AssetSoundsTest : plat::testing_::Settling {
    plat::tests::TempDir dir;
    // The two sounds use different sample rates, 22050 and 8000, so a test can tell from the rate
    // which file was decoded.
    std::vector<std::uint8_t> ogg = plat::tests::encodeOgg(1, 22050, plat::tests::sineFrames(1, 22050, 0.2, 440));
    std::vector<std::uint8_t> wav = plat::tests::encodeSndfile(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 8000,
                                                               plat::tests::sineFrames(2, 8000, 0.1, 440));
    void SetUp() override {
        Settling::SetUp();
        // Registration under a name, with a constructor that takes no arguments, is what lets
        // "className" in a manifest create an instance.
        rt::ClassBuilder<Tone>("test.Tone", rt::Registry::classOf<AudioBuffer>()).constructor<>();
        rt::ClassBuilder<Face>("test.Face", rt::Registry::classOf<text::Font>()).constructor<>();
        plat::tests::writeFile(dir.path / "tone.ogg", ogg);
        plat::tests::writeFile(dir.path / "tone.wav", wav);
        // Plain text serves as the file that decodes neither as a sound nor as a font.
        plat::tests::writeFile(dir.path / "notes.txt", {'t', 'e', 'x', 't'});
        fs::copy_file(kDejaVu, dir.path / "face.ttf");
    }
    rt::Ref<AssetLibrary> library(const std::string& json) {
        return AssetLibrary::fromManifest(AssetManifest::parse(String(json), String(dir.path.string())));
    }
    // Copies the data into a new Bytes object, so the result does not depend on the vector staying
    // alive.
    static rt::Ref<Bytes> bytesOf(const std::vector<std::uint8_t>& data) {
        auto b = Bytes::alloc(static_cast<int32_t>(data.size()));
        std::copy(data.begin(), data.end(), b->getData());
        return b;
    }
};

TEST_F(AssetSoundsTest, BundleEntriesDecodeAtOnce) {
    auto bundle = rt::make<AssetBundle>();
    // An entry goes under the same name into both the data map and the path list of the bundle.
    auto add = [&](const char* name, rt::Ref<Bytes> bytes) {
        bundle->data->set(String(name), Dynamic(bytes));
        bundle->paths->push(String(name));
    };
    add("s.ogg", bytesOf(ogg));
    add("bad.ogg", Bytes::ofString(String("not a sound")));
    add("f.ttf", Bytes::fromFile(String(kDejaVu)));
    // The bundle carries its own manifest under library.json, and the "path" values in it name the
    // other entries.
    add("library.json", Bytes::ofString(String(R"({"assets":[{"id":"s","path":"s.ogg","type":"SOUND"},
        {"id":"m","path":"bad.ogg","type":"MUSIC"},{"id":"f","path":"f.ttf","type":"FONT"}]})")));
    auto lib = AssetLibrary::fromBundle(bundle);
    ASSERT_TRUE(lib);
    // The sound is in the cache without any call to load: fromBundle has already decoded it.
    auto sound = lib->map(AssetMap::cachedAudioBuffers)->get("s").as<AudioBuffer>();
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->sampleRate, 22050);
    EXPECT_TRUE(lib->map(AssetMap::cachedAudioBuffers)->has("m"));
    EXPECT_TRUE(lib->getAudioBuffer(String("m")).isNull());  // cached null: no file is tried
    // The load is answered from the library's cache, complete at once and with the same object.
    EXPECT_EQ(lib->loadAudioBuffer(String("s"))->value.as<AudioBuffer>(), sound);
    auto font = lib->getFont(String("f")).as<text::Font>();
    ASSERT_TRUE(font);
    EXPECT_EQ(font->name.str(), "DejaVu Sans");

    Assets::registerLibrary(String("lib"), lib);
    // The null type asks about the asset without naming a kind.
    EXPECT_TRUE(Assets::isLocal(String("lib:s"), String()));
    EXPECT_FALSE(Assets::isLocal(String("none:s"), String()));
    EXPECT_EQ(Assets::getAudioBuffer(String("lib:s")).as<AudioBuffer>(), sound);
    // The registry keeps a cache of its own, keyed by the full "lib:s", while the library's map
    // uses the bare "s".
    EXPECT_EQ(Assets::cache->audio->get("lib:s").as<AudioBuffer>(), sound);
    EXPECT_TRUE(Assets::isLocal(String("lib:s"), String("SOUND")));
    EXPECT_TRUE(Assets::isValidAudio(Dynamic(sound)));
    EXPECT_FALSE(Assets::isValidAudio(Dynamic(font)));

    // By name a missing `useCache` is true.
    Assets::cache->clear();
    EXPECT_EQ(call("plat.utils.Assets", "getAudioBuffer", {Dynamic(String("lib:s"))}).as<AudioBuffer>(), sound);
    EXPECT_TRUE(Assets::cache->audio->has("lib:s"));
    auto f = call("plat.utils.Assets", "loadFont", {Dynamic(String("lib:f"))}).as<app::Future>();
    ASSERT_TRUE(f && f->isComplete);
    EXPECT_EQ(Assets::cache->font->get("lib:f").as<text::Font>(), font);
    // Without this the font stored by loadFont would still be there, and the check on getFont
    // would prove nothing.
    Assets::cache->clear();
    EXPECT_EQ(call("plat.utils.Assets", "getFont", {Dynamic(String("lib:f"))}).as<text::Font>(), font);
    EXPECT_TRUE(Assets::cache->font->has("lib:f"));
    EXPECT_TRUE(call("plat.utils.Assets", "isLocal", {Dynamic(String("lib:s"))}).toBool());
    EXPECT_FALSE(call("plat.utils.Assets", "isLocal", {Dynamic(String("none:s"))}).toBool());
}

TEST_F(AssetSoundsTest, ManifestSoundsAndFontsLoadFromFiles) {
    // Asset g lists a missing file before tone.wav to test the fallback. Asset h names the same
    // tone.wav but is not preloaded, and the two bad assets are left out of the preload so that
    // load can succeed.
    auto lib = library(R"({"assets":[{"id":"s","path":"tone.ogg","type":"SOUND","preload":true},
        {"id":"g","pathGroup":["gone.ogg","tone.wav"],"type":"MUSIC","preload":true},
        {"id":"h","pathGroup":["tone.wav"],"type":"SOUND"},
        {"id":"f","path":"face.ttf","type":"FONT","preload":true},
        {"id":"bad","path":"notes.txt","type":"SOUND"},{"id":"badFont","path":"notes.txt","type":"FONT"}]})");
    // Synchronous lookups read and decode the file on every call.
    auto direct = lib->getAudioBuffer(String("s")).as<AudioBuffer>();
    ASSERT_TRUE(direct);
    // Two calls give two objects, so the synchronous lookup does not put its result into the
    // library's cache.
    EXPECT_NE(lib->getAudioBuffer(String("s")).as<AudioBuffer>(), direct);
    // A file that does not decode and an ID that is not in the manifest both give null, with no
    // exception.
    EXPECT_TRUE(lib->getAudioBuffer(String("bad")).isNull());
    EXPECT_TRUE(lib->getAudioBuffer(String("unknown")).isNull());

    auto loaded = lib->load();
    ASSERT_TRUE(settle(loaded));
    ASSERT_TRUE(loaded->isComplete) << loaded->error.toString().str();
    auto s = lib->map(AssetMap::cachedAudioBuffers)->get("s").as<AudioBuffer>();
    auto g = lib->map(AssetMap::cachedAudioBuffers)->get("g").as<AudioBuffer>();
    ASSERT_TRUE(s && g);
    EXPECT_EQ(s->sampleRate, 22050);
    EXPECT_EQ(g->sampleRate, 8000);  // the first path of the group that decodes
    // Loading g also fills in h, because the cached buffer is assigned to the assets that share
    // the path; both then point to one object.
    EXPECT_EQ(lib->map(AssetMap::cachedAudioBuffers)->get("h").as<AudioBuffer>(), g);  // shares tone.wav
    EXPECT_EQ(lib->map(AssetMap::cachedFonts)->get("f").as<text::Font>()->unitsPerEM, 2048);

    for (const char* id : {"bad", "badFont"}) {
        // The ID is a C string, so it is turned into std::string to compare the text and not the
        // pointers.
        auto f = lib->loadAsset(String(id), String(id == std::string("bad") ? "SOUND" : "FONT"));
        ASSERT_TRUE(settle(f));
        ASSERT_TRUE(f->isError) << id;
        // The future fails with an empty text. That is why the library error below ends after the
        // ID, with no colon.
        EXPECT_EQ(f->error.toString().str(), "") << id;
    }
    // A sound that fails while preloading fails the library with the bare message.
    auto failing = library(R"({"assets":[{"id":"bad","path":"notes.txt","type":"SOUND","preload":true}]})");
    auto failed = failing->load();
    ASSERT_TRUE(settle(failed));
    EXPECT_EQ(failed->error.toString().str(), "Error loading asset \"bad\"");

    Assets::registerLibrary(String("lib"), lib);
    // No settle is needed: g was preloaded, so the library answers from its cache and the registry
    // stores the buffer under "lib:g" straight away.
    auto viaRegistry = Assets::loadAudioBuffer(String("lib:g"));
    ASSERT_TRUE(viaRegistry && viaRegistry->isComplete);
    EXPECT_EQ(Assets::cache->audio->get("lib:g").as<AudioBuffer>(), g);
    auto face = Assets::loadFont(String("lib:f"));
    ASSERT_TRUE(face && face->isComplete);
    EXPECT_TRUE(Assets::cache->font->get("lib:f").as<text::Font>());

    // The completion handler by name: a value that is no audio buffer is cached as null, for the
    // group that shares the path too.
    Dynamic handlerArgs[] = {Dynamic(String("h")), Dynamic(String("not a buffer"))};
    // The handler is fetched and called by name, so its second argument can have a type the C++
    // signature may not expect.
    rt::Reflect::callMethod(rt::Reflect::field(Dynamic(lib), "loadAudioBuffer_onComplete"), handlerArgs);
    EXPECT_TRUE(lib->map(AssetMap::cachedAudioBuffers)->has("h"));
    EXPECT_TRUE(lib->map(AssetMap::cachedAudioBuffers)->get("h").isNull());
    // Asset g loses its working buffer because it shares tone.wav with h. Asset s comes from
    // tone.ogg and keeps its own.
    EXPECT_TRUE(lib->map(AssetMap::cachedAudioBuffers)->get("g").isNull());
    EXPECT_EQ(lib->map(AssetMap::cachedAudioBuffers)->get("s").as<AudioBuffer>(), s);
}

TEST_F(AssetSoundsTest, ClassNamesMakeSoundsAndFonts) {
    // Covers a class that fits the asset type, a name that is not registered, a registered class
    // that is no font, and a font class used for a sound.
    auto lib = library(R"({"assets":[{"id":"c","type":"SOUND","className":"test.Tone"},
        {"id":"cf","type":"FONT","className":"test.Face"},
        {"id":"n","path":"tone.ogg","type":"SOUND","className":"no.Such"},
        {"id":"nf","path":"face.ttf","type":"FONT","className":"plat.utils.AssetLibrary"},
        {"id":"wrong","type":"SOUND","className":"test.Face"}]})");
    // The asset has no path, so the object can come from the class alone.
    EXPECT_TRUE(lib->getAudioBuffer(String("c")).as<Tone>());
    // Creating an instance reads no file, so the future already has its value and is not settled
    // first.
    EXPECT_TRUE(lib->loadAudioBuffer(String("c"))->value.as<Tone>());
    EXPECT_TRUE(lib->getFont(String("cf")).as<Face>());
    EXPECT_TRUE(lib->loadFont(String("cf"))->value.as<Face>());
    // A name that is no asset class gives no class source: the file is read instead.
    EXPECT_TRUE(lib->map(AssetMap::classTypes)->get("nf").isNull());
    // The unknown class is passed over without an error, and the rate of 22050 shows that tone.ogg
    // was decoded.
    auto n = lib->getAudioBuffer(String("n")).as<AudioBuffer>();
    ASSERT_TRUE(n);
    EXPECT_EQ(n->sampleRate, 22050);
    EXPECT_EQ(lib->getFont(String("nf")).as<text::Font>()->name.str(), "DejaVu Sans");
    // An instance that is neither a sound nor bytes is a type error.
    EXPECT_EQ(thrownText([&] { lib->getAudioBuffer(String("wrong")); }), "Type error");
}

}  // namespace
}  // namespace plat::utils
