/*
 * Checks how CSS text and plain style objects become text formats. parseCSS and setStyle fill a
 * sheet under names that ignore case, applyStyle_ writes a named style onto a format the caller
 * made, and transform makes a format from a loose object. Results are compared as the text of
 * describeFormat, which shows the fields that are set, so an empty string means that nothing took
 * effect. The last test does its work through reflection, by class and member name.
 */
#include "kite/KiteTest.h"
#include "kite/text/StyleSheet.h"
#include "kite/text/TextFormat.h"
#include "kite/text/TextFormatText.h"
#include "runtime/Reflect.h"
#include "runtime/Type.h"

namespace kite::text {
namespace {

// A registered class as a value, whose statics reflection reads.
rt::Dynamic classValue(const char* name) { return rt::Dynamic(const_cast<rt::ClassInfo*>(rt::Type::resolveClass(name))); }

struct StyleSheetTest : KiteTest {};

// Makes an anonymous object from key and value pairs. The keys are the camel-case names that
// setStyle and transform take, such as fontStyle, not the hyphenated names of CSS text.
rt::Ref<rt::Anon> style(std::initializer_list<std::pair<const char*, rt::Dynamic>> fields) {
    auto s = rt::make<rt::Anon>();
    for (auto& [k, v] : fields) s->set(k, v);
    return s;
}

TEST_F(StyleSheetTest, CSSRulesApplyAsFormats) {
    struct Case {
        const char* css;
        const char* name;
        const char* format;
    };
    // The expected colours come from the first run of hexadecimal digits: "red" passes over r and
    // reads ED, "fuchsia" reads F and stops at u, and 0x00FF00 reads 0 and stops at x. Numbers
    // come from the first run of decimal digits in the same way, so "-2px" gives 2, "1.5em" gives
    // 1, "x9" gives 9, and 99999999999 stops at 2147483647. A selector list such as "H1, H2" stays
    // one name.
    const Case cases[] = {
        {"span { color: #0A0B0C; font-size: 16px; text-indent: 8px }", "SPAN", "blockIndent=8 color=#0A0B0C size=16"},
        {"p { color: fuchsia }", "p", "color=#00000F"},
        {"p { color: red; letter-spacing: -2px; font-size: 1.5em }", "p", "color=#0000ED letterSpacing=2 size=1"},
        {"p { color: 0x00FF00; margin-left: 3; margin-right: x9 }", "p", "color=#000000 leftMargin=3 rightMargin=9"},
        {"p { color: rgb(1,2,3); leading: 99999999999 }", "p", "color=#00000B leading=2147483647"},
        {"p { font-family: 'Comic', serif }", "p", "font=''Comic''"},
        {"p { font-family: serif, Arial }", "p", "font='_serif'"},
        {"p { font-family: \"Courier New\", mono }", "p", "font='Courier New'"},
        {"p { font-family: mono, Arial }", "p", "font='_typewriter'"},
        {"p { font-family: monospace }", "p", "font='monospace'"},
        {"p { font-weight: 700; text-align: Right; font-style: oblique }", "p", ""},
        {"p { font-weight: bold; text-align: justify; font-style: italic; text-decoration: underline }", "p",
         "align=2 bold italic underline"},
        {"p { font-weight: normal; font-style: normal; text-decoration: none }", "p", "!bold !italic !underline"},
        {"p { COLOR: red }", "p", ""},
        {"p { color: #111111 } P { font-size: 9px; color: #222222 }", "p", "color=#222222 size=9"},
        {"H1, H2 { }", "h1, h2", ""},
        {"a:link { text-decoration: underline }", "A:LINK", "underline"},
    };
    for (const auto& c : cases) {
        auto sheet = rt::make<StyleSheet>();
        sheet->parseCSS(c.css);
        // Some rows expect an empty description, which an untouched format gives too, so the rule
        // must first be shown to be stored.
        ASSERT_FALSE(sheet->getStyle(c.name).isNull()) << c.css;
        auto format = rt::make<TextFormat>();
        sheet->applyStyle_(c.name, *format);
        EXPECT_EQ(describeFormat(*format), c.format) << c.css;
    }
}

TEST_F(StyleSheetTest, NamesFollowSetStyleAndTheStoredObjectIsLive) {
    auto sheet = rt::make<StyleSheet>();
    sheet->parseCSS("p { color: #FF0000; display: block }");
    sheet->parseCSS(nullptr);
    EXPECT_EQ(sheet->get_styleNames()->toString().str(), "[p]");
    rt::Dynamic p = sheet->getStyle("P");
    // The stored object keeps the CSS value as text, with its "#"; a number appears when a format
    // is made from it.
    EXPECT_EQ(rt::Reflect::field(p, "color").toString().str(), "#FF0000");
    EXPECT_EQ(rt::Reflect::field(p, "display").toString().str(), "block");

    auto em = style({{"fontStyle", "italic"}});
    sheet->setStyle("EM", rt::Dynamic(em));
    EXPECT_EQ(sheet->get_styleNames()->toString().str(), "[p,em]");
    EXPECT_NE(sheet->getStyle("em").asObject(), em.get());  // a copy is stored
    sheet->getStyle("em").asAnon()->set("fontWeight", "bold");  // the stored object is live
    auto f = rt::make<TextFormat>();
    sheet->applyStyle_("Em", *f);
    EXPECT_EQ(describeFormat(*f), "bold italic");

    // A null style removes the name, here spelled in another case than when it was set.
    sheet->setStyle("Em", nullptr);
    EXPECT_EQ(sheet->get_styleNames()->toString().str(), "[p]");
    sheet->clear();
    EXPECT_EQ(sheet->get_styleNames()->length(), 0);
}

TEST_F(StyleSheetTest, TransformSetsOnlyTheStyledFields) {
    auto sheet = rt::make<StyleSheet>();
    EXPECT_EQ(describeFormat(*sheet->transform(rt::Dynamic(style({{"textDecoration", "underline"}, {"leading", "4"}})))),
              "leading=4 underline");
    // Values become text through the runtime's forms: numbers and booleans count, null is no value.
    EXPECT_EQ(describeFormat(*sheet->transform(rt::Dynamic(style({{"fontSize", 12.5}, {"marginLeft", 10}, {"color", nullptr}})))),
              "leftMargin=10 size=12");
    EXPECT_EQ(describeFormat(*sheet->transform(nullptr)), "");
    EXPECT_TRUE(sheet->parseFont_(nullptr).isNull());
}

TEST_F(StyleSheetTest, RegisteredByName) {
    rt::Dynamic sheet(rt::Type::createInstance("kite.text.StyleSheet"));
    const rt::Dynamic css[] = {rt::Dynamic("b { font-size: 3 }")};
    rt::Reflect::callMethod(rt::Reflect::field(sheet, "parseCSS"), css);
    EXPECT_EQ(rt::Reflect::field(sheet, "styleNames").toString().str(), "[b]");
    EXPECT_TRUE(rt::Reflect::field(classValue("kite.text.StyleSheet"), "__supportedStyles")
                    .toString()
                    .str()
                    .starts_with("[color,display,font-family"));
}

}  // namespace
}  // namespace kite::text
