/*
 * Pins down how text formats convert, key, merge, clone and appear to reflection. Enumeration
 * conversions and the by-name constructor go through the runtime's class registry, while the other
 * tests build formats directly and read their fields. The cache key links most of these tests: it
 * is computed on request, and merging or cloning must leave it matching the fields. Some tests
 * plant a wrong key first, so that a key left alone cannot pass for a rebuilt one.
 */
#include <cstdint>
#include <optional>
#include <string>

#include "kite/text/TextFormat.h"
#include "kite/text/TextFormatAlign.h"
#include "runtime/Array.h"
#include "kite/text/TextTest.h"

namespace kite::text {
namespace {

struct TextFormatTest : KiteTest {};

// Builds the registered name of the enumeration's implementation class: "FontStyle" becomes
// "kite.text._FontStyle.FontStyle_Impl_". The argument travels as a dynamic value, so null and
// fractional numbers can be passed too.
rt::Dynamic code(std::string_view enumName, std::string_view fn, rt::Dynamic v) {
    return callStatic(std::string("kite.text._") + std::string(enumName) + "." + std::string(enumName) + "_Impl_", fn, {v});
}

TEST_F(TextFormatTest, EnumerationsConvertExactlyByName) {
    struct Case {
        const char* enumName;
        const char* fn;
        rt::Dynamic arg;
        rt::Dynamic expected;
    } cases[] = {
        {"TextFormatAlign", "fromString", "right", 4},
        {"TextFormatAlign", "fromString", "Right", {}},
        {"TextFormatAlign", "fromString", "LEFT", {}},
        {"TextFormatAlign", "fromString", "left", 3},
        {"FontStyle", "toString", 1, "boldItalic"},
        {"FontStyle", "fromString", "bold_italic", {}},
        {"GridFitType", "toString", 2.0, "subpixel"},
        {"GridFitType", "toString", 2.5, {}},
        {"TextFieldType", "toString", 2, {}},
        {"TextFieldAutoSize", "toString", 4, {}},
        {"TextFieldAutoSize", "fromString", "center", 0},
        {"FontType", "toString", 2, "embeddedCFF"},
        {"AntiAliasType", "fromString", "normal", 1},
    };
    for (const Case& c : cases) {
        rt::Dynamic got = code(c.enumName, c.fn, c.arg);
        // An empty expected value means the conversion must give null. Nullness is compared first,
        // since the text comparison below would not tell a null from a value that prints the same.
        EXPECT_EQ(got.isNull(), c.expected.isNull()) << c.enumName << "." << c.fn << " " << c.arg.toString().str();
        if (!c.expected.isNull()) {
            EXPECT_EQ(got.toString().str(), c.expected.toString().str()) << c.enumName;
        }
    }
    for (const char* e : {"TextFormatAlign", "FontStyle", "FontType", "GridFitType", "TextFieldAutoSize", "TextFieldType",
                          "AntiAliasType"}) {
        EXPECT_TRUE(code(e, "toString", rt::Dynamic()).isNull()) << e;
        EXPECT_TRUE(code(e, "fromString", rt::Dynamic()).isNull()) << e;
    }
}

// The key is font, size, bold and italic in that order, with "null" for an unset part. The colour
// 0xFF in the third case leaves no trace in it.
TEST_F(TextFormatTest, CacheKeyCoversFontSizeBoldItalic) {
    EXPECT_EQ(TextFormat("Verdana", 9, std::nullopt, true).toCacheKey_().str(), "Verdana9truenull");
    EXPECT_EQ(TextFormat().toCacheKey_().str(), "nullnullnullnull");
    EXPECT_EQ(TextFormat("Arial", 12, 0xFF, false).toCacheKey_().str(), "Arial12falsenull");
    // The longest number and flags, after font names on either side of the length kept on the stack.
    for (size_t fontBytes : {43u, 44u, 300u}) {
        // INT32_MIN takes 11 characters and two "false" flags take 10, so the keys are 64, 65 and
        // 321 characters long.
        const std::string font(fontBytes, 'f');
        EXPECT_EQ(TextFormat(rt::String(font), INT32_MIN, std::nullopt, false, false).toCacheKey_().str(),
                  font + "-2147483648falsefalse");
    }
}

TEST_F(TextFormatTest, MergeCopiesOnlySetFieldsAndRefreshesTheKey) {
    auto target = rt::make<TextFormat>("Arial", 12, 0x112233, true, false, true);
    target->leading = 4;
    target->toCacheKey_();
    TextFormat unset;
    unset.underline = false;
    target->merge_(&unset);
    EXPECT_EQ(target->underline, false);  // false is a value, so it is copied
    EXPECT_EQ(target->bold, true);

    TextFormat colourOnly;
    colourOnly.color = 0xABCDEF;
    // Colour is not part of the key, yet the merge must still replace this planted text.
    target->cacheKey_ = rt::String("stale");
    target->merge_(&colourOnly);
    EXPECT_EQ(target->color, 0xABCDEF);
    EXPECT_EQ(target->font.str(), "Arial");
    EXPECT_EQ(target->size, 12);
    EXPECT_EQ(target->leading, 4);
    EXPECT_EQ(target->cacheKey_.str(), "Arial12truefalse");

    // Merging null is allowed and changes nothing.
    target->merge_(nullptr);
    EXPECT_EQ(target->color, 0xABCDEF);
}

TEST_F(TextFormatTest, CloneSharesTabStopsAndKeepsBothKeysCurrent) {
    auto source = rt::make<TextFormat>("Serif", 10);
    source->tabStops = rt::make<rt::Array>(std::vector<rt::Dynamic>{10, 20});
    source->cacheKey_ = rt::String("stale");
    rt::Ref<TextFormat> copy = source->clone();
    EXPECT_EQ(copy->cacheKey_.str(), "Serif10nullnull");
    EXPECT_EQ(source->cacheKey_.str(), "Serif10nullnull");
    // Both formats hold the same array, so a push through the copy takes the source from 2 stops
    // to 3. Assigning a new array below detaches the copy alone.
    copy->tabStops->push(30);
    EXPECT_EQ(source->tabStops->length(), 3);
    copy->tabStops = rt::make<rt::Array>();
    EXPECT_EQ(source->tabStops->length(), 3);
}

TEST_F(TextFormatTest, ByNameConstructorAndFieldOrder) {
    // Arguments are positional: font, size, a null colour, then bold. Italic is left off and shows
    // as "null" in the key.
    std::vector<rt::Dynamic> args{"Verdana", 9, rt::Dynamic(), true};
    rt::Dynamic f = rt::Dynamic(rt::Type::createInstance("kite.text.TextFormat", args));
    ASSERT_FALSE(f.isNull());
    EXPECT_EQ(rt::Reflect::callMethod(rt::Reflect::field(f, "__toCacheKey"), {}).toString().str(), "Verdana9truenull");
    EXPECT_TRUE(rt::Reflect::field(f, "align").isNull());
    std::vector<rt::String> names = rt::Reflect::fields(f);
    // The size is unsigned, so with fewer than four names the subtraction below would wrap round.
    // This has to stop the test first.
    ASSERT_GE(names.size(), 4u);
    std::vector<std::string> tail;
    for (size_t i = names.size() - 4; i < names.size(); ++i) tail.push_back(names[i].str());
    EXPECT_EQ(tail, (std::vector<std::string>{"url", "__ascent", "__descent", "__cacheKey"}));
    EXPECT_EQ(names.front().str(), "align");
}

}  // namespace
}  // namespace kite::text
