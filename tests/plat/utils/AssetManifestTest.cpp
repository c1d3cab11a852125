/*
 * Checks how an asset manifest is parsed from JSON, how its paths are worked out, and how it is
 * written back and read from files or bytes. Most checks compare asset lists as JSON text through
 * the json helper, which keeps a null list apart from an empty one. The path tests feed the result
 * of resolvePath_ into resolveRootPath_, and the file test then shows both steps at work on a
 * bundle directory.
 */
#include <gtest/gtest.h>

#include <string>

#include "Registered.h"
#include "TempDir.h"
#include "plat/app/Future.h"
#include "plat/utils/AssetManifest.h"
#include "plat/utils/Bytes.h"
#include "runtime/Json.h"

namespace plat::utils {
namespace {

using plat::testing_::thrownText;
using rt::String;

struct AssetManifestTest : plat::testing_::Registered {};

std::string json(const rt::Ref<rt::Array>& a) { return a ? rt::Json::stringify(rt::Dynamic(a)).str() : "null"; }

TEST_F(AssetManifestTest, ParseDefaultsAndAssetForms) {
    // Empty and null text give a null manifest, whereas malformed JSON throws, as checked at the
    // end of this test.
    EXPECT_FALSE(AssetManifest::parse(String("")));
    EXPECT_FALSE(AssetManifest::parse(String()));
    auto m = AssetManifest::parse(String("{}"));
    ASSERT_TRUE(m);
    // With no "assets" or "libraryArgs" key both lists are empty, not null, so callers can loop
    // over them without a check.
    EXPECT_EQ(json(m->get_assets()), "[]");
    EXPECT_EQ(json(m->libraryArgs), "[]");
    EXPECT_TRUE(m->name.isNull() && m->libraryType.isNull() && m->rootPath.isNull());
    EXPECT_EQ(m->version, 2);

    // Assets given as a string are unpacked for the explicit versions 0, 1 and 2; with version 3
    // or no version they become null. A plain JSON array is taken whatever the version says. A
    // string that unpacks to something other than an array, like the last case, also gives null.
    struct Case {
        const char* text;
        const char* assets;
    } cases[] = {
        {R"({"version": 2, "assets": "aoy2:idy1:xgh"})", R"([{"id":"x"}])"},
        {R"({"version": 1, "assets": "aoy2:idy1:xgh"})", R"([{"id":"x"}])"},
        {R"({"version": 0, "assets": "ah"})", "[]"},
        {R"({"version": 3, "assets": "aoy2:idy1:xgh"})", "null"},
        {R"({"assets": "ah"})", "null"},
        {R"({"version": 3, "assets": [1]})", "[1]"},
        {R"({"assets": [1]})", "[1]"},
        {R"({"version": 2, "assets": "i1"})", "null"},
    };
    for (const auto& c : cases) {
        auto p = AssetManifest::parse(String(c.text));
        ASSERT_TRUE(p) << c.text;
        EXPECT_EQ(json(p->get_assets()), c.assets) << c.text;
        // The parsed manifest reports version 2 whatever number the text carried.
        EXPECT_EQ(p->version, 2);
    }
    // Broken packed text throws out of parse instead of giving a null list.
    EXPECT_EQ(thrownText([] { AssetManifest::parse(String(R"({"version": 2, "assets": "Q"})")); }),
              "Invalid char Q at position 0");
    EXPECT_NE(thrownText([] { AssetManifest::parse(String("{")); }), "");
    // A value of the wrong type becomes null, unlike a missing key, which gives an empty array.
    EXPECT_EQ(json(AssetManifest::parse(String(R"({"libraryArgs": 5})"))->libraryArgs), "null");
}

TEST_F(AssetManifestTest, RootPathsJoinAndResolve) {
    // The argument goes in front of the manifest's own root with a slash added and no tidying:
    // "a/" + "/" + "/b" is "a///b". When either side is empty the slash is left out.
    EXPECT_EQ(AssetManifest::parse(String(R"({"rootPath": "/b"})"), String("a/"))->rootPath.str(), "a///b");
    EXPECT_EQ(AssetManifest::parse(String(R"({"rootPath": ""})"), String("p"))->rootPath.str(), "p");
    EXPECT_EQ(AssetManifest::parse(String(R"({"rootPath": "r"})"), String(""))->rootPath.str(), "r");

    struct Case {
        const char* path;
        // A bundle path gets library.json inserted before its query, after backslashes are turned
        // and trailing slashes dropped. Other paths come back unchanged, backslashes included.
        const char* resolved;
        // The root is the resolved path without its query and last segment, with forward slashes:
        // "a\b\c.json" gives "a/b". A bare file name gives an empty root.
        const char* root;  // for a null root path argument
    } cases[] = {
        {"a\\b.bundle//?v=1", "a/b.bundle/library.json?v=1", "a/b.bundle"},
        {"x.bundle", "x.bundle/library.json", "x.bundle"},
        {"manifest/default.json", "manifest/default.json", "manifest"},
        {"a\\b\\c.json", "a\\b\\c.json", "a/b"},
        {"file", "file", ""},
        {"/", "/", "/"},
        {"..", "..", ".."},
    };
    for (const auto& c : cases) {
        String resolved = AssetManifest::resolvePath_(String(c.path));
        EXPECT_EQ(resolved.str(), c.resolved) << c.path;
        EXPECT_EQ(AssetManifest::resolveRootPath_(String(), resolved).str(), c.root) << c.path;
    }
    // An empty root counts as given and is kept; a null one is derived from the path.
    EXPECT_EQ(AssetManifest::resolveRootPath_(String(""), String("a/b")).str(), "");
    EXPECT_TRUE(AssetManifest::resolvePath_(String()).isNull());
}

TEST_F(AssetManifestTest, SerializeRoundTrips) {
    auto m = AssetManifest::parse(String(
        R"({"name":"lib","libraryType":null,"libraryArgs":["a"],"rootPath":"r","assets":[{"id":"a/b","path":"a/b","size":3,"preload":true}]})"));
    // Optional asset fields such as size and preload must survive the round trip, since the lists
    // are compared whole.
    auto back = AssetManifest::parse(m->serialize());
    EXPECT_EQ(back->name.str(), "lib");
    EXPECT_EQ(back->rootPath.str(), "r");
    EXPECT_EQ(json(back->libraryArgs), R"(["a"])");
    EXPECT_EQ(json(back->get_assets()), json(m->get_assets()));
    // A null asset list is written as the packed string "n", not as a JSON null.
    m->set_assets(nullptr);
    EXPECT_NE(m->serialize().str().find(R"("assets":"n")"), std::string::npos);
}

TEST_F(AssetManifestTest, FromFileAndBytes) {
    plat::testing_::TempDir dir;
    // The bundle here is a directory. Its name ends in .bundle, so fromFile opens library.json
    // inside it.
    std::filesystem::create_directories(dir.path / "m.bundle");
    dir.file("m.bundle/library.json", R"({"name":"b","rootPath":"sub"})");
    auto m = AssetManifest::fromFile(String((dir.path / "m.bundle").string()));
    ASSERT_TRUE(m);
    // No root was passed, so the bundle directory becomes the base and the manifest's "sub" is
    // joined to it.
    EXPECT_EQ(m->rootPath.str(), (dir.path / "m.bundle").string() + "/sub");
    // A file that cannot be found gives null here rather than an exception.
    EXPECT_FALSE(AssetManifest::fromFile(String((dir.path / "none.json").string())));
    EXPECT_FALSE(AssetManifest::fromBytes(nullptr));
    auto f = AssetManifest::loadFromBytes(Bytes::ofString(String(R"({"name":"n"})")), String("root"));
    // The bytes are already in memory, so the future is complete on return.
    ASSERT_TRUE(f->isComplete);
    EXPECT_EQ(f->value.as<AssetManifest>()->rootPath.str(), "root");
    // A null path gives no future at all, so callers must check the result before using it.
    EXPECT_FALSE(AssetManifest::loadFromFile(String()));
}

}  // namespace
}  // namespace plat::utils
