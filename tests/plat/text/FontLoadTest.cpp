// Fonts loaded through futures: the font request, the three static loaders, and a font whose derived
// class names an asset id of the registry.
#include <gtest/gtest.h>

#include "plat/text/DejaVu.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "../utils/Settling.h"
#include "../utils/TempDir.h"
#include "plat/text/Font.h"
#include "plat/text/HTTPRequest_plat_text_Font.h"
#include "plat/utils/AssetLibrary.h"
#include "plat/utils/Assets.h"
#include "plat/utils/Bytes.h"
#include "runtime/Reflect.h"
#include "runtime/Type.h"

namespace plat::text {
namespace {

using plat::testing_::thrownText;
using rt::Dynamic;
using rt::String;


// Reads the whole font file in binary mode into a vector, then copies it into a Bytes object of
// that exact size. It is called afresh wherever bytes are needed, so no test shares a buffer with
// another.
rt::Ref<utils::Bytes> fontBytes() {
    std::ifstream in(kDejaVu, std::ios::binary);
    std::vector<char> content((std::istreambuf_iterator<char>(in)), {});
    auto bytes = utils::Bytes::alloc(static_cast<int32_t>(content.size()));
    std::memcpy(bytes->getData(), content.data(), content.size());
    return bytes;
}

// GoogleTest builds a new fixture object for each test, so the notes.txt of one test is written
// through a different dir than that of the next.
struct FontLoadTest : plat::testing_::Settling {
    plat::testing_::TempDir dir;
};

TEST_F(FontLoadTest, LoadersCompleteOrFail) {
    // A future made from bytes is already complete when it is returned, so it is read without
    // settle(), unlike the file loaders below.
    auto ready = Font::loadFromBytes(fontBytes());
    ASSERT_TRUE(ready->isComplete && ready->value.as<Font>());
    EXPECT_EQ(ready->value.as<Font>()->name.str(), "DejaVu Sans");
    // Bytes that hold no face still complete the future. The failure shows only as a null value,
    // so callers have to test the value as well as isComplete.
    auto none = Font::loadFromBytes(utils::Bytes::ofString(String("no face")));
    EXPECT_TRUE(none->isComplete);
    EXPECT_TRUE(none->value.isNull());

    // A file load may still be pending on return. settle() has to come first, because value is
    // meaningful only once the future has completed.
    auto file = Font::loadFromFile(String(kDejaVu));
    ASSERT_TRUE(settle(file));
    auto font = file->value.as<Font>();
    ASSERT_TRUE(font);
    EXPECT_EQ(font->unitsPerEM, 2048);
    EXPECT_TRUE(font->fontPath_.isNull());  // made from the bytes the request read

    // Only notes.txt is created. gone is just a path inside the temporary directory, which gives
    // the missing-file case a name that does not exist.
    std::string text = dir.file("notes.txt", "not a font"), gone = dir.path.string() + "/gone.ttf";
    // Each of these futures must end in an error. A readable file without a face is an error here,
    // although loadFromBytes completes with null for such content. Loading by name fails even for
    // the family name of the font used above, and the last row reaches the same loader through its
    // class and method names.
    struct Case {
        rt::Ref<app::Future> future;
        std::string error;
    } cases[] = {
        {Font::loadFromFile(String(text)), ""},
        {Font::loadFromFile(String(gone)), "Cannot load file: " + gone},
        {Font::loadFromName(String("DejaVu Sans")), ""},
        {call("plat.text.Font", "loadFromName", {Dynamic(String("Arial"))}).as<app::Future>(), ""},
    };
    // All four futures were started when the table was built, so they are outstanding together
    // while the loop settles them one by one.
    for (Case& c : cases) {
        ASSERT_TRUE(c.future && settle(c.future));
        ASSERT_TRUE(c.future->isError) << c.error;
        EXPECT_EQ(c.future->error.toString().str(), c.error);
    }
}

// The request is stricter to use than Font::loadFromFile: the same kind of file makes the loader
// fail, but the request completes with null and leaves the check to its caller.
TEST_F(FontLoadTest, RequestCompletesWithNullWithoutAFace) {
    Dynamic args[] = {Dynamic(String(dir.file("notes.txt", "not a font")))};
    // Creating the request by class name takes its arguments as Dynamic values. The cast below
    // then proves that the name is bound to the expected C++ type.
    Dynamic request(rt::Type::createInstance("plat.net._HTTPRequest_plat_text_Font", args));
    ASSERT_TRUE(request.as<net::HTTPRequest_plat_text_Font>());
    auto f = rt::Reflect::callMethod(rt::Reflect::field(request, "load"), {}).as<app::Future>();
    ASSERT_TRUE(f && settle(f));
    EXPECT_TRUE(f->isComplete);
    EXPECT_TRUE(f->value.isNull());
    // fromBytes converts bytes directly and returns the font itself, with no future, even on a
    // request that has already loaded something else.
    Dynamic bytes[] = {Dynamic(fontBytes())};
    EXPECT_TRUE(rt::Reflect::callMethod(rt::Reflect::field(request, "fromBytes"), bytes).as<Font>());
}

// A font class whose construction names an asset of the registry.
struct AssetFont : Font {
    // Only the id is stored here. The test below calls no loader, so the bytes are looked up and
    // loaded by the construction step that rt::make runs after this constructor.
    explicit AssetFont(const char* id) { fontID_ = String(id); }
};

TEST_F(FontLoadTest, FontIdTakesItsBytesFromTheRegistry) {
    auto library = rt::make<utils::AssetLibrary>();
    library->entry(String("face")).type = String("BINARY");
    // The bytes go straight into the entry's cache, so the asset needs no path. The id "lib:face"
    // joins the library name registered below and this entry's name.
    library->entry(String("face")).cached[plat::utils::AssetEntry::CachedBytes] = Dynamic(fontBytes());
    utils::Assets::registerLibrary(String("lib"), library);

    auto font = rt::make<AssetFont>("lib:face");
    EXPECT_TRUE(font->init_);
    ASSERT_TRUE(font->src);
    EXPECT_EQ(font->name.str(), "DejaVu Sans");
    EXPECT_TRUE(font->fontPath_.isNull());

    // No such library: the registry does not report it local, and nothing loads.
    auto elsewhere = rt::make<AssetFont>("other:face");
    // An unknown library leaves the font empty without an exception, while a known library lacking
    // the asset throws, as the last check shows.
    EXPECT_FALSE(elsewhere->src);
    EXPECT_FALSE(elsewhere->init_);
    // A library without the asset reports it as the registry does.
    EXPECT_EQ(thrownText([] { rt::make<AssetFont>("lib:none"); }),
              "[plat.utils.Assets] ERROR: There is no BINARY asset with an ID of \"lib:none\"");
}

TEST_F(FontLoadTest, MembersByName) {
    auto font = Font::fromFile(String(kDejaVu));
    Dynamic f(font);
    // This font starts without a face. It is the target of __fromBytes below, which fills an
    // existing object instead of returning a new one.
    Dynamic none(rt::make<Font>());
    auto glyphs = rt::make<rt::Array>();
    Dynamic letter[] = {Dynamic(String("A"))};
    Dynamic a = rt::Reflect::callMethod(rt::Reflect::field(f, "getGlyph"), letter);
    // The same glyph is pushed twice, yet the atlas must have one field, because images are keyed
    // by glyph.
    glyphs->push(a);
    glyphs->push(a);
    Dynamic atlasArgs[] = {Dynamic(glyphs), Dynamic(12)};
    Dynamic images = rt::Reflect::callMethod(rt::Reflect::field(f, "renderGlyphs"), atlasArgs);
    rt::Anon* atlas = images.asAnon();
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->fields().size(), 1u);
    // Field names are strings, so the glyph index has to be turned into its text before the
    // lookup.
    String key = a.toString();
    EXPECT_TRUE(atlas->get(key.view()).as<graphics::Image>());
    Dynamic oneArgs[] = {a, Dynamic(12)};
    EXPECT_TRUE(rt::Reflect::callMethod(rt::Reflect::field(f, "renderGlyph"), oneArgs).as<graphics::Image>());

    Dynamic bytes[] = {Dynamic(fontBytes())};
    rt::Reflect::callMethod(rt::Reflect::field(none, "__fromBytes"), bytes);
    EXPECT_EQ(rt::Reflect::field(none, "unitsPerEM").toInt(), 2048);
    EXPECT_TRUE(rt::Reflect::field(none, "__init").toBool());
    // Loading by name fails at once: the future is already in error when returned, so nothing is
    // settled here.
    auto failed = rt::Reflect::callMethod(rt::Reflect::field(none, "__loadFromName"), {}).as<app::Future>();
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->isError);
}

}  // namespace
}  // namespace plat::text
