/*
 * Checks how a text format's font name and style flags are turned into a font or a CSS font
 * string. The lookups draw on three sources: the registry of fonts, a fonts folder that a test
 * fills with chosen files, and the fonts that fontconfig knows. Tests steer the outcome by
 * emptying one source or filling another. The first test expects the Liberation fonts to be
 * installed, since it compares their file names.
 */
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <cstdlib>

#include "kite/text/TextTest.h"
#include "kite/text/_internal/TextEngine.h"

namespace kite::text {
namespace {

using _internal::TextEngine;

struct FontLookupTest : KiteTest {};

// fontconfig with no fonts at all, for as long as it lives.
struct NoSystemFonts {
    plat::testing_::TempDir dir;
    // The variable must be set before fontconfig starts again, because the configuration file is
    // read at that point. This one names no font directory, so no font can be found.
    NoSystemFonts() {
        setenv("FONTCONFIG_FILE", dir.file("fonts.conf", "<?xml version=\"1.0\"?><fontconfig></fontconfig>").c_str(), 1);
        FcInitReinitialize();
    }
    // Runs while dir still exists, since members are destroyed after this body. The variable goes
    // first, so that the restart reads the normal configuration again.
    ~NoSystemFonts() {
        unsetenv("FONTCONFIG_FILE");
        FcInitReinitialize();
    }
};

rt::Ref<TextFormat> format(const char* font, bool bold = false, bool italic = false, int size = 12) {
    return rt::make<TextFormat>(font ? rt::String(font) : rt::String(), size, std::nullopt, bold, italic);
}

// Turns a missing font into text, so a failed lookup shows up as a plain mismatch and not as a
// null access.
std::string fileOf(const rt::Ref<Font>& f) { return f ? f->fontPathWithoutDirectory_.str() : "null"; }

TEST_F(FontLookupTest, MissingClassicFilesComeFromInstalledMetricCompatibleFonts) {
    // With none of the classic files in the folder, the lookups have to go on to fontconfig.
    FontsFolder empty;
    struct Case {
        const char* font;
        bool bold, italic;
        const char* file;
    } cases[] = {
        {"_sans", true, false, "LiberationSans-Bold.ttf"},
        {"_typewriter", false, false, "LiberationMono-Regular.ttf"},
        {"Courier New", false, true, "LiberationMono-Italic.ttf"},
        {"Arial", true, false, "LiberationSans-Bold.ttf"},
        {"Times New Roman", true, true, "LiberationSerif-BoldItalic.ttf"},
        {"No Such Family", false, false, "LiberationSerif-Regular.ttf"},
    };
    for (const Case& c : cases) {
        // The last case has an unknown family and ends at the serif font, so this call gives a
        // font even for names that nothing provides.
        rt::Ref<Font> f = TextEngine::getFontInstance(*format(c.font, c.bold, c.italic));
        EXPECT_EQ(fileOf(f), c.file) << c.font;
    }
    rt::Ref<Font> sansBold = TextEngine::getDefaultFont(rt::String("_sans"), true, false);
    ASSERT_TRUE(sansBold);
    // The name is that of the family although the bold file was loaded, and the font is registered
    // under it by the lookup.
    EXPECT_EQ(sansBold->name.str(), "Liberation Sans");
    EXPECT_EQ(Font::fontByName_.count(rt::String("Liberation Sans")), 1u);
    // Unlike getFontInstance, this call has no serif fallback and gives null for a name it does
    // not know.
    EXPECT_FALSE(TextEngine::getDefaultFont(rt::String("_other"), false, false));
}

TEST_F(FontLookupTest, ARegisteredFamilyWinsOverTheDeviceFont) {
    FontsFolder empty;
    rt::Ref<Font> mine = Font::fromFile(rt::String(kDejaVu));
    // The name is set before registering, because the registry files the font under the name it
    // has at that moment.
    mine->name = rt::String("Arial");
    Font::registerFont(rt::Dynamic(mine));
    // The registered face is returned even though bold was asked for and it is not a bold one.
    EXPECT_EQ(TextEngine::getFontInstance(*format("Arial", true)), mine);
}

TEST_F(FontLookupTest, FontsFolderFilesServeDeviceFontsWithoutFontconfig) {
    NoSystemFonts none;
    FontsFolder dir;
    dir.copy(kSerif, "times.ttf");
    dir.copy(kSerifItalic, "timesi.ttf");
    // The folder has no bold italic file. Italic is kept and bold given up, and with bold alone
    // the regular file serves.
    EXPECT_EQ(fileOf(TextEngine::getFontInstance(*format("_serif", true, true))), "timesi.ttf");
    EXPECT_EQ(fileOf(TextEngine::getFontInstance(*format("_serif", true))), "times.ttf");
    EXPECT_FALSE(TextEngine::getDefaultFont(rt::String("_sans"), false, false));
}

TEST_F(FontLookupTest, UnknownNamesAndSpecialFilesFallToSerifAtOnce) {
    FontsFolder dir;
    dir.copy(kSerif, "times.ttf");
    std::string fifo = (dir.path / "pipe.ttf").string();
    // Opening a named pipe for reading waits for a writer, and none ever comes, so a lookup that
    // opened this file would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& name : {std::string("Nowhere Sans"), fifo, dir.path.string()}) {
        EXPECT_EQ(fileOf(TextEngine::getFontInstance(*format(name.c_str()))), "times.ttf") << name;
        // The serif fallback belongs to getFontInstance; findFont itself reports the failure as
        // null.
        EXPECT_FALSE(TextEngine::findFont(rt::String(name))) << name;
    }
    // Found by path once, the font is registered and found again by its path or file name.
    rt::Ref<Font> byPath = TextEngine::findFont(rt::String(kMono));
    ASSERT_TRUE(byPath);
    // The bare file name has no directory to load from, so getting the same object back shows that
    // it came from the registry.
    EXPECT_EQ(TextEngine::findFont(rt::String("LiberationMono-Regular.ttf")), byPath);
}

TEST_F(FontLookupTest, VariantsOfRegisteredFamilies) {
    FontsFolder dir;
    dir.copy(kSerif, "times.ttf");
    // Registers a real face under an invented name, so that the checks below depend on names and
    // not on what the files contain.
    auto named = [](const char* name, const std::string& file) {
        rt::Ref<Font> f = Font::fromFile(rt::String(file));
        f->name = rt::String(name);
        Font::registerFont(rt::Dynamic(f));
        return f;
    };
    rt::Ref<Font> gammaItalic = named("Gamma Italic", kSerifItalic);
    rt::Ref<Font> fooBold = named("Foo Bold", kSansBold);
    // The style word at the end of the name is exchanged for the wanted one: "Gamma Normal" in
    // italic becomes "Gamma Italic". A name that already ends in the wanted word, like "Foo Bold",
    // finds itself.
    EXPECT_EQ(TextEngine::getFontInstance(*format("Gamma Normal", false, true)), gammaItalic);
    EXPECT_EQ(TextEngine::getFontInstance(*format("Foo Regular", true)), fooBold);
    EXPECT_EQ(TextEngine::getFontInstance(*format("Foo Bold", true)), fooBold);

    // The CSS lists style, variant, weight, size with line height, and family; in these cases the
    // line height is the size plus 3. When a registered bold face is found, as for "Foo", the
    // weight stays normal because the face is bold already. "My Font" is not registered, so its
    // italic flag goes into the CSS. Built-in names become generic families without quotes, and a
    // name that arrives quoted is not quoted twice.
    struct Case {
        rt::Ref<TextFormat> format;
        const char* css;
    } cases[] = {
        {format("_serif", true, true, 20), "italic normal bold 20px/23px serif"},
        {format("Foo Bold", true, false, 9), "normal normal normal 9px/12px 'Foo Bold'"},
        {format("Foo", true, false, 9), "normal normal normal 9px/12px 'Foo Bold'"},
        {format("_sans", true, false, 12), "normal normal bold 12px/15px sans-serif"},
        {format("My Font", false, true, 10), "italic normal normal 10px/13px 'My Font'"},
        {format("\"My Font\"", false, false, 10), "normal normal normal 10px/13px 'My Font'"},
        {format("_typewriter"), "normal normal normal 12px/15px monospace"},
    };
    for (const Case& c : cases) EXPECT_EQ(TextEngine::getFont(*c.format).str(), c.css);
}

}  // namespace
}  // namespace kite::text
