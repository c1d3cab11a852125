/*
 * Covers the font registry, the listing of device fonts and the loading of faces from bytes and
 * files. Registered fonts are held in a shared list and in a map by name, and registration updates
 * both. Loading is separate from registering: a font made from bytes or a file is checked through
 * the object returned, and failures appear as null, as a font without a face or as a future in
 * error.
 */
#include <sys/stat.h>

#include "kite/text/TextTest.h"
#include "plat/app/Future.h"
#include "plat/graphics/_internal/PixelBytes.h"
#include "runtime/Array.h"
#include "runtime/Thrown.h"

namespace kite::text {
namespace {

struct FontTest : KiteTest {};

// Takes a view with its length, so the zero bytes inside a real font file are carried over and do
// not cut it short.
rt::Ref<plat::utils::Bytes> bytesOf(std::string_view s) {
    return plat::graphics::_internal::bytesOf(std::vector<uint8_t>(s.begin(), s.end()));
}

std::vector<std::string> namesOf(const rt::Array& list) {
    std::vector<std::string> out;
    for (const rt::Dynamic& d : list.items) {
        rt::Ref<Font> f = d.as<Font>();
        out.push_back(f ? f->name.str() : "null");
    }
    return out;
}

TEST_F(FontTest, RegistryKeepsEveryRegistrationAndTheLastNameWins) {
    // Fetched before anything is registered, so the lengths checked below show later registrations
    // arriving in this same array.
    rt::Ref<rt::Array> listed = Font::enumerateFonts();
    auto first = rt::make<Font>(rt::String("Gamma"));
    auto second = rt::make<Font>(rt::String("Gamma"));
    Font::registerFont(rt::Dynamic(first));
    Font::registerFont(rt::Dynamic(second));
    EXPECT_EQ(listed->length(), 2);  // the registry itself, not a copy
    EXPECT_EQ(Font::fontByName_.at(rt::String("Gamma")), second);

    // A null is passed over without an error, in contrast to an object of the wrong type.
    Font::registerFont(rt::Dynamic());
    EXPECT_EQ(listed->length(), 2);
    auto notAFont = rt::make<rt::Array>();
    try {
        Font::registerFont(rt::Dynamic(notAFont));
        // Reached when nothing was thrown. The try block is used instead of EXPECT_THROW because
        // the message is checked too.
        ADD_FAILURE() << "no error";
    } catch (const rt::Thrown& e) {
        EXPECT_STREQ(e.what(), "Invalid Cast");
    }
    // A class registers a new instance of itself; a class of something else is refused.
    callStatic("kite.text.Font", "registerFont",
               {rt::Dynamic(const_cast<rt::ClassInfo*>(rt::Registry::findClass("kite.text.Font")))});
    EXPECT_EQ(listed->length(), 3);
    EXPECT_THROW(callStatic("kite.text.Font", "registerFont",
                            {rt::Dynamic(const_cast<rt::ClassInfo*>(rt::Registry::findClass("kite.text.TextFormat")))}),
                 rt::Thrown);
    // The refused class left nothing behind in the list.
    EXPECT_EQ(listed->length(), 3);
}

TEST_F(FontTest, DeviceFontsListEveryTrueTypeNameOfTheFolder) {
    FontsFolder dir;
    dir.copy(kMono, "MONO.TTF");
    dir.file("notes.txt", "not a font");
    // A directory whose name ends in ".ttf" still gets an entry, shown as "null", while notes.txt
    // gets none. The upper-case ending of MONO.TTF counts as well.
    std::filesystem::create_directory(dir.path / "old.ttf");
    dir.copy(kSans, "sans.ttf");
    Font::registerFont(rt::Dynamic(rt::make<Font>(rt::String("Registered"))));
    EXPECT_EQ(namesOf(*Font::enumerateFonts(true)),
              (std::vector<std::string>{"Registered", "Liberation Mono", "null", "Liberation Sans"}));
    EXPECT_EQ(Font::enumerateFonts()->length(), 1);  // device fonts are not registered
}

TEST_F(FontTest, JunkBytesLoadNoFace) {
    rt::Ref<plat::utils::Bytes> junk = bytesOf("definitely not a font file");
    EXPECT_FALSE(Font::fromBytes(junk));
    // Where fromBytes gives null, this path gives a future that is already complete and holds a
    // font without a face, so callers have to look at src.
    rt::Ref<plat::app::Future> f = Font::loadFromBytes(junk);
    ASSERT_TRUE(f->isComplete);
    rt::Ref<Font> font = f->value.as<Font>();
    ASSERT_TRUE(font);
    EXPECT_FALSE(font->src);

    rt::Ref<Font> real = Font::fromBytes(bytesOf(readFile(kSans)));
    ASSERT_TRUE(real);
    EXPECT_EQ(real->get_fontName().str(), "Liberation Sans");
    // No asset goes by this name, and the failure is reported in the future rather than thrown.
    EXPECT_TRUE(Font::loadFromName(rt::String("Arial"))->isError);
}

TEST_F(FontTest, InitializeNeedsAFaceOrALocalAsset) {
    auto named = rt::make<Font>(rt::String("Arial"));
    EXPECT_FALSE(named->initialize_());
    EXPECT_FALSE(named->initialized_);
    rt::Ref<Font> loaded = Font::fromFile(rt::String(kSans));
    ASSERT_TRUE(loaded);
    // Clearing the value first shows that initialize_ reads it from the face again: it comes back
    // as 2048.
    loaded->unitsPerEM = 0;
    EXPECT_TRUE(loaded->initialize_());
    EXPECT_EQ(loaded->unitsPerEM, 2048);
}

}  // namespace
}  // namespace kite::text
