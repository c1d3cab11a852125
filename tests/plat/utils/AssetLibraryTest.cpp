#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Registered.h"
#include "Settling.h"
#include "TempDir.h"
#include "plat/utils/AssetBundle.h"
#include "plat/utils/AssetLibrary.h"
#include "plat/utils/AssetManifest.h"
#include "plat/utils/Bytes.h"
#include "runtime/Json.h"

namespace plat::utils {
namespace {

using plat::testing_::thrownText;
using rt::String;

struct AssetLibraryTest : plat::testing_::Registered {
    static rt::Ref<AssetLibrary> library(const char* json, const char* root = nullptr) {
        return AssetLibrary::fromManifest(AssetManifest::parse(String(json), root ? String(root) : String()));
    }
};

TEST_F(AssetLibraryTest, ResolvePath) {
    auto lib = rt::make<AssetLibrary>();
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a//b/./c", "a/b/c"}, {"./a/b", "./a/b"},         {"a/../b", "b"},
        {"../../x", "../../x"}, {"a\\b", "a/b"},            {"http://h//a//b", "http://h/a/b"},
        {"a/b/", "a/b/"},       {"x/../../y", "y"},
    };
    for (const auto& c : cases) EXPECT_EQ(lib->resolvePath_(String(c.in)).str(), c.out) << c.in;
}

TEST_F(AssetLibraryTest, FromManifestFillsMapsAndRefusesEscapes) {
    auto lib = library(R"({"version":3,"assets":[
        {"id":"a","path":"img\\a.png","type":"IMAGE","size":300,"preload":true},
        {"path":"s.ogg","type":"SOUND","preload":false},
        {"id":"g","pathGroup":["m.ogg","m.mp3"],"type":"MUSIC","preload":true},
        {"id":"b","path":"b.bin","type":"BINARY","className":"no.Such"}]})",
                       "assets");
    ASSERT_TRUE(lib);
    EXPECT_EQ(lib->getPath(String("a")).str(), "assets/img/a.png");
    EXPECT_EQ(lib->getPath(String("s.ogg")).str(), "assets/s.ogg");
    EXPECT_EQ(lib->getPath(String("g")).str(), "assets/m.ogg");
    EXPECT_EQ(lib->bytesTotal, 400);
    EXPECT_TRUE(lib->map(AssetMap::classTypes)->has("b"));
    EXPECT_TRUE(lib->map(AssetMap::classTypes)->get("b").isNull());

    // Version 1 manifests size every asset 100.
    auto oldManifest = AssetManifest::parse(String(R"({"version":1,"assets":"aoy2:idy1:ay4:sizei7y7:preloadtgh"})"));
    oldManifest->version = 1;
    auto old = AssetLibrary::fromManifest(oldManifest);
    EXPECT_EQ(old->map(AssetMap::sizes)->get("a").toInt(), 100);

    for (const char* path : {"../x", "/etc/passwd"}) {
        std::string json = R"({"assets":[{"id":"x","path":")" + std::string(path) + R"(","type":"TEXT"}]})";
        EXPECT_EQ(thrownText([&] { library(json.c_str()); }),
                  "Asset path outside the asset root: \"" + std::string(path) + "\"");
    }
    EXPECT_EQ(thrownText([&] { library(R"({"assets":[{"id":"x","pathGroup":["ok","../up"]}]})"); }),
              "Asset path outside the asset root: \"../up\"");
    EXPECT_TRUE(library(R"({"assets":[{"id":"x","path":"x"}]})", "/srv/a"));
    // Normalising drops the ".." it cannot apply: the result would lie beside the root, not in it.
    for (const char* root : {"assets", "./manifest", "/srv/a"}) {
        EXPECT_EQ(thrownText([&] { library(R"({"assets":[{"id":"p","path":"../../../../etc/passwd","type":"TEXT","preload":true}]})", root); }),
                  "Asset path outside the asset root: \"../../../../etc/passwd\"") << root;
        EXPECT_TRUE(library(R"({"assets":[{"id":"p","path":"a/../b/./c.txt"}]})", root)) << root;
    }
}

// Where a manifest's files really lie: beneath the folder its caller gave (or, given none, beneath the
// manifest's own root). A path leads out by its text (up, absolute, a root of the manifest's own that
// climbs or is absolute), which the library refuses when it is made, or by what the file system makes
// of it (a link out, a folder that is the file system's root by whatever name), which the read refuses
// when it opens the file; both name the path as the manifest wrote it, and neither reads anything. The
// file system is asked only when a file is read: the synchronous and the asynchronous read alike.
struct AssetFolderTest : plat::testing_::Settling {};

TEST_F(AssetFolderTest, FilesAreOpenedBeneathTheFolderTheCallerGave) {
    namespace fs = std::filesystem;
    plat::testing_::TempDir dir;
    fs::create_directories(dir.path / "root/data/sub");
    dir.file("root/data/real.txt", "real");
    std::string outside = dir.file("outside.txt", "outside");
    fs::create_symlink(outside, dir.path / "root/data/out");           // a file link leading out
    fs::create_symlink("real.txt", dir.path / "root/data/in");         // one that stays inside
    fs::create_symlink("..", dir.path / "root/up");                    // a folder link leading out
    fs::create_symlink("data", dir.path / "root/alias");               // one that stays inside
    fs::create_symlink("/", dir.path / "root/top");                    // the file system's root
    fs::create_symlink(dir.path / "root", dir.path / "elsewhere");     // the root reached through a link
    fs::create_symlink("/", dir.path / "toplink");                     // a root whose real path is "/"
    const std::string root = (dir.path / "root").string();
    const std::string climb = "../../" + dir.path.filename().string();
    struct Case {
        std::string path;
        std::string root;     // the caller's root
        std::string ownRoot;  // the manifest's "rootPath"
        std::string refused;  // the name the refusal gives; "" when the file is read
    } cases[] = {
        {"data/real.txt", root, "", ""},
        {"data/in", root, "", ""},
        {"alias/real.txt", root, "", ""},
        {"a/../data/real.txt", root, "", ""},
        {"data/real.txt", (dir.path / "elsewhere").string(), "", ""},
        {"real.txt", root, "data", ""},
        {"real.txt", root, "sub/../data", ""},
        {"../data/real.txt", root, "alias", ""},  // out of the manifest's root, still in the folder
        {"data/missing.txt", root, "", ""},       // left to its reader
        {"data/out", root, "", "data/out"},
        {"up/outside.txt", root, "", "up/outside.txt"},
        {"../outside.txt", root, "", "../outside.txt"},
        {"x/../../outside.txt", root, "", "x/../../outside.txt"},
        {outside, root, "", outside},
        {"/etc/passwd", root, "", "/etc/passwd"},
        {"\\etc\\passwd", root, "", "\\etc\\passwd"},
        {"outside.txt", root, "sub/../..", "sub/../.."},
        {"outside.txt", root, climb, climb},
        {"etc/passwd", root, "top", "etc/passwd"},
        {"etc/passwd", "/", "", "etc/passwd"},
        {"etc/passwd", (dir.path / "toplink").string(), "", "etc/passwd"},
        {"etc/passwd", "", "/", "etc/passwd"},
        {"etc/passwd", root, "/", "/"},
        {"real.txt", root, (dir.path / "root/data").string(), (dir.path / "root/data").string()},
    };
    for (const auto& c : cases) {
        std::string escaped;
        for (char ch : c.path) escaped += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
        std::string json = R"({"assets":[{"id":"a","path":")" + escaped + R"(","type":"TEXT"}])" +
                           (c.ownRoot.empty() ? "" : R"(,"rootPath":")" + c.ownRoot + "\"") + "}";
        const std::string where = c.path + " in " + c.root + " + " + c.ownRoot;
        const std::string refusal = c.refused.empty() ? "" : "Asset path outside the asset root: \"" + c.refused + "\"";
        rt::Ref<AssetLibrary> lib;
        std::string made = thrownText([&] {
            lib = AssetLibrary::fromManifest(AssetManifest::parse(String(json), c.root.empty() ? String() : String(c.root)));
        });
        if (!lib) {
            EXPECT_EQ(made, refusal) << where;
            continue;
        }
        String text;
        EXPECT_EQ(thrownText([&] { text = lib->getText(String("a")); }), refusal) << where;
        auto loaded = lib->loadText(String("a"));
        ASSERT_TRUE(settle(loaded)) << where;
        if (!refusal.empty()) {
            EXPECT_EQ(loaded->error.toString().str(), refusal) << where;
            continue;
        }
        const bool found = c.path != "data/missing.txt";
        EXPECT_EQ(text.isNull() ? "(none)" : text.str(), found ? "real" : "(none)") << where;
        EXPECT_EQ(loaded->isComplete ? loaded->value.toString().str() : "(none)", found ? "real" : "(none)") << where;
    }
}

// One set of rules for records, whichever way they are read: from the manifest's text, from its list
// of dynamic values, or from a bundle's "library.json".
TEST_F(AssetLibraryTest, RecordsAreCheckedAlikeWhereverTheyComeFrom) {
    auto viaList = [](const char* json) {
        auto m = AssetManifest::parse(String(json));
        m->set_assets(m->get_assets());
        return AssetLibrary::fromManifest(m);
    };
    auto viaBundle = [](const char* json) {
        auto bundle = rt::make<AssetBundle>();
        bundle->data->set(String("library.json"), rt::Dynamic(Bytes::ofString(String(json))));
        bundle->data->set(String("a"), rt::Dynamic(Bytes::ofString(String("A"))));
        return AssetLibrary::fromBundle(bundle);
    };
    const char* bad[] = {
        R"({"assets":[null]})", R"({"assets":[5]})", R"({"assets":5})", R"({"assets":null})",
        R"({"version":3,"assets":"[]"})", R"({"assets":[{"id":null,"path":"a"}]})",
        R"({"assets":[{"id":"a","path":null}]})", R"({"assets":[{"id":"a","type":null}]})",
        R"({"assets":[{"id":"a","size":"7"}]})", R"({"assets":[{"id":"a","preload":1}]})",
        R"({"assets":[{"id":"a","pathGroup":["x",3]}]})", R"({"assets":[{"id":"a","pathGroup":"x"}]})",
        R"({"assets":[{"id":"a","className":null}]})", R"({"assets":[{"type":"TEXT"}]})",
        R"({"assets":[{"id":"a","path":"a"},{"id":"b","size":null}]})",
    };
    for (const char* json : bad) {
        EXPECT_EQ(thrownText([&] { library(json); }), "Invalid asset record") << json;
        EXPECT_EQ(thrownText([&] { viaList(json); }), "Invalid asset record") << json;
        EXPECT_EQ(thrownText([&] { viaBundle(json); }), "Invalid asset record") << json;
    }
    const char* escape = R"({"assets":[{"id":"p","path":"../../../../etc/passwd","type":"TEXT","preload":true}]})";
    EXPECT_EQ(thrownText([&] { viaBundle(escape); }), "Asset path outside the asset root: \"../../../../etc/passwd\"");

    // The same library either way, own keys and repeated keys included.
    const char* good = R"({"version":3,"assets":[{"id":"a","path":"a","type":"TEXT","size":7.9,"preload":true,"own":[1,{}]},
        {"path":"p\\q","type":"IMAGE","preload":false},{"id":"g","pathGroup":["x","y"],"type":"SOUND","size":1e3},
        {"id":"c","type":"BINARY","className":"plat.utils.Bytes","type":"FONT"},{"id":"a","size":-2}]})";
    auto fast = library(good, "r");
    auto m = AssetManifest::parse(String(good), String("r"));
    m->set_assets(m->get_assets());
    auto slow = AssetLibrary::fromManifest(m);
    for (AssetMap map : {AssetMap::classTypes, AssetMap::pathGroups, AssetMap::paths, AssetMap::preload,
                         AssetMap::sizes, AssetMap::types}) {
        EXPECT_EQ(rt::Json::stringify(rt::Dynamic(fast->map(map))).str(), rt::Json::stringify(rt::Dynamic(slow->map(map))).str());
    }
    EXPECT_EQ(rt::Json::stringify(rt::Dynamic(fast->map(AssetMap::sizes))).str(), R"({"a":-2,"p\\q":100,"g":1000,"c":100})");
    EXPECT_EQ(rt::Json::stringify(rt::Dynamic(fast->map(AssetMap::types))).str(), R"({"a":null,"p\\q":"IMAGE","g":"SOUND","c":"FONT"})");
    EXPECT_EQ(fast->getPath(String("p\\q")).str(), "r/p/q");
    EXPECT_EQ(fast->bytesTotal, -4);  // each record of "a" counts its final size, -2
}

TEST_F(AssetLibraryTest, TypeMatchingListAndLookups) {
    plat::testing_::TempDir dir;
    dir.file("t.bin", "bytes!");
    std::string json = R"({"assets":[{"id":"bin","path":"t.bin","type":"BINARY"},{"id":"img","path":"none.png","type":"IMAGE"},
        {"id":"snd","type":"SOUND"},{"id":"mus","type":"MUSIC"}]})";
    auto lib = library(json.c_str(), dir.path.c_str());
    struct Case {
        const char* id;
        const char* type;  // null: any
        bool expected;
    } cases[] = {
        {"bin", nullptr, true}, {"img", nullptr, true},  {"img", "BINARY", true}, {"bin", "TEXT", true},
        {"img", "TEXT", false}, {"snd", "MUSIC", true},  {"mus", "SOUND", true},  {"bin", "IMAGE", false},
        {"zzz", nullptr, false}, {"zzz", "BINARY", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lib->exists(String(c.id), c.type ? String(c.type) : String()), c.expected) << c.id << " " << (c.type ? c.type : "null");
    EXPECT_EQ(lib->list(String("SOUND"))->length(), 2);
    EXPECT_EQ(lib->list(String())->length(), 4);
    EXPECT_EQ(lib->getText(String("bin")).str(), "bytes!");
    EXPECT_TRUE(lib->getImage(String("img")).isNull());
    EXPECT_EQ(thrownText([&] { lib->getAsset(String("x"), String("TEMPLATE")); }), "Not sure how to get template: x");
    EXPECT_EQ(thrownText([&] { lib->getAsset(String("x"), String("NOPE")); }), "Unknown asset type: NOPE");

    lib->entry(String("t")).cached[AssetEntry::CachedText] = rt::Dynamic(String("hi"));
    auto once = lib->getBytes(String("t"));
    EXPECT_EQ(once->toString().str(), "hi");
    EXPECT_EQ(lib->getBytes(String("t")), once);
}

// Ids added one at a time, short (kept in place in their strings) and long, stay findable while the
// entries grow and move; the null id is the empty one.
TEST_F(AssetLibraryTest, IdsStayFindableAsEntriesGrow) {
    auto lib = rt::make<AssetLibrary>();
    std::vector<std::string> ids;
    for (int i = 0; i < 300; ++i) ids.push_back(i % 2 ? "i" + std::to_string(i) : "a longer id, number " + std::to_string(i));
    for (const std::string& id : ids) lib->entry(String(id)).size = static_cast<int32_t>(id.size());
    for (const std::string& id : ids) {
        const AssetEntry* e = lib->find(String(id));
        ASSERT_NE(e, nullptr) << id;
        EXPECT_EQ(e->id.str(), id);
        EXPECT_EQ(&lib->entry(String(id)), e) << id;  // found, not added again
    }
    EXPECT_EQ(lib->find(String("i2")), nullptr);
    EXPECT_EQ(lib->find(String()), nullptr);
    AssetEntry& empty = lib->entry(String());
    EXPECT_EQ(empty.id, String(""));
    EXPECT_EQ(&lib->entry(String("")), &empty);
}

TEST_F(AssetLibraryTest, FromBundle) {
    auto bundle = rt::make<AssetBundle>();
    auto add = [&](const char* name, const char* content) {
        bundle->data->set(String(name), rt::Dynamic(Bytes::ofString(String(content))));
        bundle->paths->push(String(name));
    };
    add("d/", "");
    add("a.txt", "A");
    auto plain = AssetLibrary::fromBundle(bundle);
    EXPECT_EQ(rt::Json::stringify(rt::Dynamic(plain->map(AssetMap::types))).str(), R"({"d/":"BINARY","a.txt":"BINARY"})");

    add("library.json", R"({"assets":[{"id":"t","path":"a.txt","type":"TEXT"},{"id":"m","path":"gone","type":"TEXT"},{"id":"r","path":"a.txt"}]})");
    auto lib = AssetLibrary::fromBundle(bundle);
    EXPECT_EQ(lib->getText(String("t")).str(), "A");
    EXPECT_TRUE(lib->map(AssetMap::cachedText)->has("m"));
    EXPECT_TRUE(lib->getText(String("m")).isNull());
    EXPECT_EQ(lib->map(AssetMap::types)->get("r").toString().str(), "BINARY");
    EXPECT_FALSE(lib->map(AssetMap::types)->has("library.json"));

    ::testing::internal::CaptureStdout();
    auto none = AssetLibrary::fromManifest(AssetManifest::parse(String(R"({"libraryType":"plat.utils.Bytes"})")));
    std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(none);
    EXPECT_NE(printed.find("[plat.utils.AssetLibrary] WARNING: Could not find library type: plat.utils.Bytes"),
              std::string::npos)
        << printed;
}

}  // namespace
}  // namespace plat::utils
