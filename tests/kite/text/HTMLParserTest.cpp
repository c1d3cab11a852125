#include "kite/KiteTest.h"
#include "kite/text/StyleSheet.h"
#include "kite/text/TextFormat.h"
#include "kite/text/TextFormatAlign.h"
#include "kite/text/TextFormatText.h"
#include "kite/text/_internal/HTMLParser.h"
#include "kite/text/_internal/TextFormatRange.h"
#include "runtime/Reflect.h"
#include "runtime/Type.h"

namespace kite::text::_internal {
namespace {

// A registered class as a value, whose statics reflection reads.
rt::Dynamic classValue(const char* name) { return rt::Dynamic(const_cast<rt::ClassInfo*>(rt::Type::resolveClass(name))); }

struct HTMLParserTest : KiteTest {
    // The format a text field starts with; ranges show only what differs from it.
    rt::Ref<TextFormat> base = rt::make<TextFormat>("Times New Roman", 12, 0, false, false, false, "", "",
                                                    TextFormatAlign::LEFT, 0, 0, 0, 0);
    std::vector<rt::Ref<TextFormatRange>> ranges{rt::make<TextFormatRange>(base, 0, 0)};

    // Parses and checks that the ranges tile the text; gives the text, then "[start,end)changes" per range.
    std::string read(const char* html, bool multiline, StyleSheet* sheet = nullptr) {
        rt::String text = HTMLParser::parse(html, multiline, sheet, *base, ranges);
        std::string out = text.str() + " |";
        int32_t at = 0;
        for (auto& r : ranges) {
            EXPECT_EQ(r->start, at) << html;
            EXPECT_GE(r->end, r->start) << html;
            at = r->end;
            out += " [" + std::to_string(r->start) + "," + std::to_string(r->end) + ")" + describeChanges(*base, *r->format);
        }
        EXPECT_EQ(at, text.length()) << html;
        EXPECT_FALSE(ranges.empty()) << html;
        return out;
    }
};

TEST_F(HTMLParserTest, ReadsTextAndRangesOfATable) {
    struct Case {
        const char* html;
        bool multiline;
        const char* read;
    };
    const Case cases[] = {
        {"plain &amp; simple", true, "plain & simple | [0,14)"},
        {"p<i>q</u>r</i>s", true, "pqrs | [0,1) [1,2)+italic [2,3)+italic [3,4)"},
        {"3 > 2 <b>yes</b>", true, "3 > 2 yes | [0,6) [6,9)+bold"},
        {"a<b>b</i>c</b>d", true, "abcd | [0,1) [1,2)+bold [2,3)+bold [3,4)"},
        {"<li>ab</li><li>c</li>", true, "\u2022 ab\n\u2022 c\n | [0,2) [2,5) [5,7) [7,9)"},
        {"<li>ab</li><li>c</li>", false, "\u2022 ab\u2022 c | [0,2) [2,4) [4,6) [6,7)"},
        {"<u><li>a</li></u>", true, "\u2022 a\n | [0,2) [2,4)+underline"},
        {"x<p>y", false, "x\ny | [0,2) [2,3)"},
        {"<p>a</p><p>b</p>", false, "ab | [0,1) [1,2)"},
        {"<p>a</p><p>b</p>", true, "a\nb\n | [0,2) [2,4)"},
        {"<p align='Center'>c</p><p align='middle'>d</p>", false, "cd | [0,1)+align=0 [1,2)-align"},
        {"one<BR/>two<br >three", true, "one\ntwo\nthree | [0,13)"},
        {"one<BR/>two<br >three", false, "onetwothree | [0,11)"},
        {"<i></i>", true, " | [0,0)"},
        {"a</b c", true, "a | [0,1)"},            // after "</" without ">" the text goes
        {"a<b c", true, "ab c | [0,1) [1,4)"},    // an opening "<" without ">" is text
        {"&#x41;&#66;&nbsp;&#X41;", true, "AB &#X41; | [0,9)"},
        {"&#60;i&#62;x", true, "<i>x | [0,4)"},
        {"<b>&#60;i&#62;</b>&amp;#60;", true, "<i>&#60; | [0,3)+bold [3,8)"},
        {"&#55296;&#99999999999;&#x110000;", true, "\uFFFD\uFFFD\uFFFD | [0,3)"},
        {"it&apos;s &lt;&gt;&quot;&#039;", true, "it&apos;s <>\"' | [0,14)"},
        // Each entity is read once: what one gives is not read again.
        {"&amp;lt; &amp;amp; &lt&gt;; &&gt;;<b>&quot;q&quot;</b>", true,
         "&lt; &amp; &lt>; &>;\"q\" | [0,20) [20,23)+bold"},
        {"<font size=\"20\" color='#00ff00' face=\"Liberation Mono\">f<font size='-5'>g</font></font>", true,
         "fg | [0,1)+color=#00FF00 font='Liberation Mono' size=20 [1,2)+color=#00FF00 font='Liberation Mono' size=15"},
        {"<FONT SIZE='+2' COLOR='#zz'>h</FONT><font color='red' size='+x'>i</font>", true,
         "hi | [0,1)+size=14 [1,2)"},
        // A colour reads its leading hexadecimal digits, saturated at 32 bits.
        {"<font color='#1aZ9'>j</font><font color='#123456789'>k</font>", true,
         "jk | [0,1)+color=#00001A [1,2)+color=#FFFFFFFF"},
        {"<font>size='30' big</font>", true, "size='30' big | [0,13)"},
        {"<a>go href='event:x'</a><a href=\"event:y\">z</a>", true, "go href='event:x'z | [0,17) [17,18)+url='event:y'"},
        {"<textformat leftmargin='4' indent=\"-3\" tabstops='8 x 16' blockindent='2'>t</textformat>", true,
         "t | [0,1)+blockIndent=2 indent=-3 leftMargin=4 tabStops=[8,0,16]"},
        {"<textformat leading='x' rightmargin='0x1F'>t</textformat>", true, "t | [0,1)+rightMargin=31-leading"},
        {"<b\tx='1'>y</b>", true, "y | [0,1)"},  // a tab does not end the name
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.html, c.multiline), c.read) << c.html;
}

TEST_F(HTMLParserTest, TextWithoutTagsKeepsOneRangeOverTheCallersFormat) {
    ranges.push_back(rt::make<TextFormatRange>(base->clone(), 0, 0));
    EXPECT_EQ(HTMLParser::parse("x &amp; y", true, nullptr, *base, ranges).str(), "x & y");
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0]->format.get(), base.get());
    ranges.clear();
    EXPECT_EQ(HTMLParser::parse("", true, nullptr, *base, ranges).str(), "");
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0]->end, 0);
    // With tags, every range holds a format of its own and the caller's format is left alone.
    HTMLParser::parse("<b>a</b>b", true, nullptr, *base, ranges);
    EXPECT_NE(ranges[0]->format.get(), ranges[1]->format.get());
    EXPECT_NE(ranges[1]->format.get(), base.get());
    EXPECT_EQ(base->bold, false);
}

// Every field of a range and its format, the kept key included.
std::string describeRange(const TextFormatRange& r) {
    const TextFormat& f = *r.format;
    auto flag = [](const std::optional<bool>& b) { return b ? (*b ? "1" : "0") : "-"; };
    return "[" + std::to_string(r.start) + "," + std::to_string(r.end) + ")" + describeFormat(f) + " target=" +
           (f.target.isNull() ? "null" : f.target.str()) + " bullet=" + flag(f.bullet) + " kerning=" +
           flag(f.kerning) + " key=" + (f.cacheKey_.isNull() ? "null" : f.cacheKey_.str());
}

std::string describeRanges(const std::vector<rt::Ref<TextFormatRange>>& ranges) {
    std::string out;
    for (auto& r : ranges) out += describeRange(*r) + "\n";
    return out;
}

TEST_F(HTMLParserTest, ReadingAgainOverTheLastRangesReadsAsOverNone) {
    // The second text read over the list the first left reads exactly as over a fresh list: same
    // ranges, same formats, same kept keys (a copied tag format keeps its parent's key until copied).
    const char* texts[] = {
        "<p align='left'><font face='Arial' size='14' color='#ff0000'>Hello <b>world</b> &amp; friends</font></p>",
        "<li>a</li><u><li>b</li></u>x<textformat tabstops='4 8'>y</textformat>",
        "<i>one</i><b>two</b>&lt;&#60;",
        "plain",
        "",
    };
    // Copying a format asks it for its key, made anew after a tag changed its size: the kept keys are
    // those of the formats copied, at the time of the copy.
    read("<font size='14'>a<b>b</b>c</font>", true);
    std::string keys;
    for (auto& r : ranges) keys += r->format->cacheKey_.str() + " ";
    EXPECT_EQ(keys, "Times New Roman14falsefalse Times New Roman14falsefalse Times New Roman14falsefalse ");

    for (const char* first : texts) {
        for (const char* second : texts) {
            HTMLParser::parse(first, true, nullptr, *base, ranges);
            HTMLParser::parse(second, true, nullptr, *base, ranges);
            std::vector<rt::Ref<TextFormatRange>> fresh{rt::make<TextFormatRange>(base, 0, 0)};
            HTMLParser::parse(second, true, nullptr, *base, fresh);
            EXPECT_EQ(describeRanges(ranges), describeRanges(fresh)) << first << " then " << second;
        }
    }
}

TEST_F(HTMLParserTest, RangesAndFormatsHeldElsewhereAreLeftAsTheyWere) {
    read("<b>a</b><i>b</i>c<u>d</u>", true);
    ASSERT_EQ(ranges.size(), 4u);
    rt::Ref<TextFormatRange> heldRange = ranges[1];
    rt::Ref<TextFormat> heldFormat = ranges[2]->format;  // its range is held by the list alone
    const std::string rangeBefore = describeRange(*heldRange), formatBefore = describeFormat(*heldFormat);
    const std::string keyBefore = heldFormat->cacheKey_.str();

    read("<font size='30' face='Liberation Mono'>x</font><b>y</b><i>z</i><p align='right'>w</p>", true);
    EXPECT_EQ(describeRange(*heldRange), rangeBefore);
    EXPECT_EQ(describeFormat(*heldFormat), formatBefore);
    EXPECT_EQ(heldFormat->cacheKey_.str(), keyBefore);
    for (auto& r : ranges) {
        EXPECT_NE(r, heldRange);
        EXPECT_NE(r->format, heldFormat);
    }

    // Held only weakly (as a bound method holds its object): still not reused, and seen to go.
    rt::WeakRef<TextFormatRange> weakRange(ranges[0].get());
    rt::WeakRef<TextFormat> weakFormat(ranges[1]->format.get());
    read("<b>a</b><i>b</i>c<u>d</u>", true);
    EXPECT_FALSE(weakRange.lock());
    EXPECT_FALSE(weakFormat.lock());
}

TEST_F(HTMLParserTest, StylesCascadeFromTagToClassToLinkToAttributes) {
    auto sheet = rt::make<StyleSheet>();
    sheet->parseCSS("p {color:#111111} .k {color:#222222} p.k {font-weight:bold} a:link {text-decoration: underline} "
                    "span {color:#000001; font-size: 30} .hot {color:#000002} span.hot {color:#000003} "
                    "a {color: #0000AA}");
    EXPECT_EQ(read("<p class='k'>z</p>", false, sheet.get()), "z | [0,1)+bold color=#222222");
    EXPECT_EQ(read("<p>z</p>", false, sheet.get()), "z | [0,1)+color=#111111");
    EXPECT_EQ(read("<span class=\"hot\">x<font size='20'>y</font></span>", false, sheet.get()),
              "xy | [0,1)+color=#000003 size=30 [1,2)+color=#000003 size=20");
    EXPECT_EQ(read("<a href='http://x.test/'>l</a>", false, sheet.get()),
              "l | [0,1)+color=#0000AA underline url='http://x.test/'");
    EXPECT_EQ(read("<a href='http://x.test/'>l</a>", false), "l | [0,1)+url='http://x.test/'");
}

TEST_F(HTMLParserTest, PatternsAreSharedStaticsByName) {
    auto cls = classValue("kite.text._internal.HTMLParser");
    rt::Dynamic size = rt::Reflect::field(cls, "__regexSize");
    auto re = size.as<rt::Regex>();
    ASSERT_TRUE(re);
    ASSERT_TRUE(re->match(u"font SIZE = '7'"));
    EXPECT_EQ(HTMLParser::getAttributeMatch_(*re).str(), "7");
    EXPECT_EQ(rt::Reflect::field(cls, "__regexEntities").asArray()->length(), 6);
    // A pattern written away by name comes back after a reset.
    rt::Reflect::setField(cls, "__regexSize", nullptr);
    rt::Registry::reset();
    kite::registerClasses();
    EXPECT_TRUE(rt::Reflect::field(classValue("kite.text._internal.HTMLParser"), "__regexSize")
                    .as<rt::Regex>());

    // By name the range list is an array, rewritten in place.
    auto list = rt::make<rt::Array>();
    const rt::Dynamic args[] = {rt::Dynamic("a<b>b</b>"), rt::Dynamic(true), rt::Dynamic(), rt::Dynamic(base),
                                rt::Dynamic(list)};
    rt::Dynamic parse = rt::Reflect::field(classValue("kite.text._internal.HTMLParser"), "parse");
    EXPECT_EQ(rt::Reflect::callMethod(parse, args).toString().str(), "ab");
    EXPECT_EQ(list->length(), 2);
}

}  // namespace
}  // namespace kite::text::_internal
