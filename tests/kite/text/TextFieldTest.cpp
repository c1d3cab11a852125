// Text fields without a window: properties and their defaults, the text and HTML paths, automatic size,
// format ranges under setTextFormat and text replacement, getTextFormat, line and character queries,
// and static text.
#include <functional>
#include <string>

#include "kite/display/BitmapData.h"
#include "kite/display/Graphics.h"
#include "kite/display/Shape.h"
#include "kite/errors/Error.h"
#include "kite/text/StaticText.h"
#include "kite/text/TextField.h"
#include "kite/text/TextFieldAutoSize.h"
#include "kite/text/TextFieldType.h"
#include "kite/text/TextFormatAlign.h"
#include "kite/text/TextFormatText.h"
#include "kite/text/TextLineMetrics.h"
#include "kite/text/TextTest.h"
#include "kite/text/_internal/TextEngine.h"
#include "runtime/Thrown.h"

namespace kite::text {
namespace {

using _internal::TextFormatRange;

// Fixture for the whole file: gtest builds a new one for each test, so a test starts with its own
// untouched field. The helpers write format ranges straight into the text engine and print them
// back as one string, which lets a test compare a complete range layout in a single line.
struct TextFieldModelTest : KiteTest {
    rt::Ref<TextField> field = rt::make<TextField>();

    // A format told apart by its colour: P 1, Q 2, R 3.
    static rt::Ref<TextFormat> colored(int32_t color) {
        // Font and size are the same for each colour, so two of these formats differ in colour
        // alone.
        auto f = rt::make<TextFormat>(rt::String(kSans), 12, color);
        return f;
    }
    // The text with ranges of the given colours and ends.
    void withRanges(const char* text, std::initializer_list<std::pair<int32_t, int32_t>> colorEnds) {
        // set_text must come first, because it puts back a single range over the text; the list is
        // then cleared and rebuilt by hand. Each range starts where the one before ended, so ends
        // must rise and the last should equal the text length: {1, 4}, {2, 8} gives [0,4) and
        // [4,8). Nothing here checks that.
        field->set_text(rt::String(text));
        auto& ranges = field->textEngine_->textFormatRanges;
        ranges.clear();
        int32_t start = 0;
        for (auto [color, end] : colorEnds) {
            ranges.push_back(rt::make<TextFormatRange>(colored(color), start, end));
            start = end;
        }
    }
    // "color[start,end)" per range, with "i" for italic and "b" for bold; "c" stands for a copy of the
    // field's current format (colour 0).
    std::string ranges() const {
        std::string out;
        for (const auto& r : field->textEngine_->textFormatRanges) {
            if (!out.empty()) out += ' ';
            const TextFormat& f = *r->format;
            // An unset colour prints like colour 0, and unset italic or bold like false. Other
            // properties, such as underline or size, never show in the string.
            out += f.color.value_or(0) == 0 ? std::string("c") : std::to_string(*f.color);
            if (f.italic.value_or(false)) out += 'i';
            if (f.bold.value_or(false)) out += 'b';
            out += "[" + std::to_string(r->start) + "," + std::to_string(r->end) + ")";
        }
        return out;
    }
    // Turns the outcome of a call into a string: "none" if it returns, "other" if the thrown value
    // is not an errors::Error, else the prefix and the message. An error with an empty message
    // therefore gives just "RangeError:".
    static std::string thrownMessage(const std::function<void()>& f) {
        try {
            f();
        } catch (const rt::Thrown& t) {
            auto e = t.value().as<errors::Error>();
            return e ? "RangeError:" + e->message.str() : "other";
        }
        return "none";
    }
};

TEST_F(TextFieldModelTest, NewFieldStartsEmptyWithTheClassDefaultFormat) {
    EXPECT_EQ(field->get_text().str(), "");
    EXPECT_EQ(field->get_htmlText().str(), "");
    EXPECT_EQ(field->get_length(), 0);
    EXPECT_EQ(field->get_caretIndex(), -1);
    EXPECT_EQ(field->get_selectionBeginIndex(), -1);
    EXPECT_EQ(field->get_selectionEndIndex(), -1);
    // Even empty text has one range, of zero length.
    EXPECT_EQ(ranges(), "c[0,0)");
    rt::Ref<TextFormat> f = field->get_defaultTextFormat();
    EXPECT_EQ(f->font.str(), "Times New Roman");
    EXPECT_EQ(f->size, 12);
    EXPECT_EQ(f->color, 0);
    EXPECT_EQ(f->align, TextFormatAlign::LEFT);
    EXPECT_NE(f, field->textFormat_) << "the getter hands out a copy";
    // Nobody sets tabEnabled here; the value follows the type and turns true once the field is an
    // INPUT field.
    EXPECT_FALSE(field->get_tabEnabled());
    field->set_type(TextFieldType::INPUT);
    EXPECT_TRUE(field->get_tabEnabled());
    EXPECT_EQ(field->drawableType_, 7);
    EXPECT_TRUE(field->doubleClickEnabled);
}

TEST_F(TextFieldModelTest, TextAndHtmlTextSetTextRangesAndCaret) {
    field->setTextFormat(colored(5));  // empty text: nothing happens
    field->set_htmlText(rt::String("<b>ab</b>cd"));
    EXPECT_EQ(field->get_text().str(), "abcd");
    EXPECT_EQ(field->get_htmlText().str(), "<b>ab</b>cd");
    EXPECT_EQ(field->get_caretIndex(), 4) << "unfocused HTML puts the caret at the end";
    EXPECT_GT(field->textEngine_->textFormatRanges.size(), 1u);

    // Cleared by hand, so that the next check sees only what set_text does to the flag.
    field->dirty_ = false;
    field->set_text(rt::String("abcd"));
    EXPECT_TRUE(field->dirty_) << "after htmlText the same text still marks";
    EXPECT_EQ(field->get_caretIndex(), 0) << "unfocused plain text puts the caret at 0";
    ASSERT_EQ(field->textEngine_->textFormatRanges.size(), 1u);
    // Compares identity, not content: the range shares the field's own format object, unlike
    // getDefaultTextFormat's copy, so a change to that object also reaches the range.
    EXPECT_EQ(field->textEngine_->textFormatRanges[0]->format, field->textFormat_) << "the range holds the current format";
    field->dirty_ = false;
    // The same plain text a second time counts as no change, so the flag stays down.
    field->set_text(rt::String("abcd"));
    EXPECT_FALSE(field->dirty_);

    // With condenseWhite on, the run of two spaces, a newline and a space in the next markup
    // shrinks to one space.
    field->condenseWhite = true;
    field->set_htmlText(rt::String("a  \n b"));
    EXPECT_EQ(field->get_text().str(), "a b");

    // A default rt::String is null, which differs from an empty string: the getter hands the null
    // back, yet the length is 0.
    field->set_text(rt::String());
    EXPECT_TRUE(field->get_text().isNull()) << "a null text stays null";
    EXPECT_EQ(field->get_length(), 0);
    field->set_htmlText(rt::String());
    EXPECT_EQ(field->get_htmlText().str(), "");
}

TEST_F(TextFieldModelTest, HtmlTextAgainLeavesFormatsAndRangesHeldByCallers) {
    field->set_htmlText(rt::String("<b>ab</b><i>cd</i><font color='#000007'>ef</font>"));
    rt::Ref<TextFormat> asked = field->getTextFormat(2, 4);
    // A reference to the engine's own list, so after the second set_htmlText it shows the new
    // ranges, while the held Refs keep the old objects alive.
    auto& list = field->textEngine_->textFormatRanges;
    ASSERT_EQ(list.size(), 3u);
    rt::Ref<TextFormatRange> heldRange = list[0];
    rt::Ref<TextFormat> heldFormat = list[2]->format;
    // Descriptions are taken as strings before the second parse. Comparing Refs alone would not
    // reveal a format that was rewritten in place.
    const std::string askedBefore = describeFormat(*asked), rangeBefore = describeFormat(*heldRange->format),
                      formatBefore = describeFormat(*heldFormat);

    field->set_htmlText(rt::String("<font color='#000009' size='30'>x</font><u>yz</u><b>w</b>"));
    // The underlined "yz" prints as a plain "c" because ranges() leaves underline out. Three old
    // ranges give way to three new ones, so reuse of the old objects would be possible and would
    // show below.
    EXPECT_EQ(ranges(), "9[0,1) c[1,3) cb[3,4)");
    EXPECT_EQ(describeFormat(*asked), askedBefore);
    EXPECT_EQ(describeFormat(*heldRange->format), rangeBefore);
    EXPECT_EQ(heldRange->start, 0);
    EXPECT_EQ(heldRange->end, 2);
    EXPECT_EQ(describeFormat(*heldFormat), formatBefore);
    // No new range or format may be an object that a caller still holds.
    for (auto& r : list) EXPECT_TRUE(r != heldRange && r->format != heldFormat && r->format != asked);
}

TEST_F(TextFieldModelTest, PasswordMaskAndRestrictLeaveTheText) {
    // The four escaped bytes are one UTF-8 character beyond the 16-bit range, so it takes two
    // UTF-16 units: 2 letters + 2 units = 4.
    field->set_text(rt::String("ab\xF0\x9F\x98\x80"));  // four code units
    field->set_displayAsPassword(true);
    EXPECT_EQ(field->get_text().str(), "ab\xF0\x9F\x98\x80");
    // The mask lives in the engine's text only; get_text still returns the real characters.
    EXPECT_EQ(field->textEngine_->text, u"****") << "one mask character per code unit";
    field->set_restrict(rt::String("a"));
    EXPECT_EQ(field->get_length(), 4) << "restrict acts on input only";
}

TEST_F(TextFieldModelTest, StyleSheetForcesDynamic) {
    field->set_type(TextFieldType::INPUT);
    field->set_styleSheet(rt::make<StyleSheet>());
    EXPECT_EQ(field->get_type(), TextFieldType::DYNAMIC);
    // With a style sheet in place, a later request for INPUT is dropped without an error.
    field->set_type(TextFieldType::INPUT);
    EXPECT_EQ(field->get_type(), TextFieldType::DYNAMIC);
}

TEST_F(TextFieldModelTest, AutoSizeMovesXByTheChangeOfWidth) {
    struct Case {
        int32_t autoSize;
        double share;  // of the narrowing that x moves by
    };
    // If the text needed a width of 40, the box would narrow by 60 and x would go from 10 to 10
    // for LEFT, 40 for CENTER and 70 for RIGHT. That keeps the left edge, the middle or the right
    // edge where it was.
    for (Case c : {Case{TextFieldAutoSize::LEFT, 0}, Case{TextFieldAutoSize::CENTER, 0.5}, Case{TextFieldAutoSize::RIGHT, 1}}) {
        auto f = rt::make<TextField>();
        f->set_defaultTextFormat(colored(1));
        f->set_width(100);
        f->set_text(rt::String("abc"));
        f->set_x(10);
        // Width, text and x are set before this, so that the fixed box of 100 is the starting
        // point from which the change is measured.
        f->set_autoSize(c.autoSize);
        const double width = f->get_width();
        EXPECT_LT(width, 100);
        EXPECT_DOUBLE_EQ(f->get_x(), 10 + (100 - width) * c.share) << c.autoSize;
    }
}

TEST_F(TextFieldModelTest, SizeIsScaledButTheBoxIsNot) {
    field->set_scaleX(-3);
    // The size seen from outside uses the absolute scale: 150 * 3 = 450, both returned by the
    // setter and read by the getter, while the engine keeps the unscaled 150 for layout.
    EXPECT_EQ(field->set_width(150), 450);
    EXPECT_EQ(field->get_width(), 450);
    EXPECT_EQ(field->textEngine_->width, 150);
    field->offsetX_ = 5;
    // The offset is taken off when x is stored and added back when it is read: 10 - 5 = 5 in the
    // transform. The scale of -3 plays no part in it.
    field->set_x(10);
    EXPECT_EQ(field->get_x(), 10);
    EXPECT_EQ(field->transform_.tx, 5);
}

TEST_F(TextFieldModelTest, HitTestCountsTheWholeBox) {
    field->set_width(50);
    field->set_height(20);
    field->set_x(100);
    // The box covers x 100 to 150. With no text or drawing in it, a hit at 110 and a miss at 160
    // must come out the same with and without the shape flag.
    for (bool shapeFlag : {false, true}) {
        EXPECT_TRUE(field->hitTest_(110, 5, shapeFlag, nullptr, false, field.get())) << "empty box area hits";
        EXPECT_FALSE(field->hitTest_(160, 5, shapeFlag, nullptr, false, field.get()));
    }
}

TEST_F(TextFieldModelTest, SetTextFormatSplitsAndMergesRanges) {
    // Each of these formats sets one property and leaves the rest unset, so applying it must keep
    // the other properties of the range it lands on.
    auto italic = rt::make<TextFormat>();
    italic->italic = true;
    auto bold = rt::make<TextFormat>();
    bold->bold = true;
    struct Case {
        rt::Ref<TextFormat> format;
        int32_t b, c;
        const char* expected;
    };
    // A span over several ranges takes the format of the range where it begins, plus the new
    // property: italic on 2 to 10 gives 1i[2,10), and colour 2 vanishes. An end of -1 after a real
    // start means one character, so 4, -1 touches [4,5); -1 for both means the whole text. An
    // empty span such as 6, 6 changes nothing.
    for (const Case& k : {Case{italic, 2, 10, "1[0,2) 1i[2,10) 3[10,12)"},
                          Case{bold, 4, -1, "1[0,4) 2b[4,5) 2[5,8) 3[8,12)"},
                          Case{bold, 0, 6, "1b[0,6) 2[6,8) 3[8,12)"},
                          Case{bold, 5, 6, "1[0,4) 2[4,5) 2b[5,6) 2[6,8) 3[8,12)"},
                          Case{bold, 4, 12, "1[0,4) 2b[4,12)"},
                          Case{bold, 6, 6, "1[0,4) 2[4,8) 3[8,12)"},
                          Case{bold, -1, -1, "1b[0,12)"}}) {
        // Rebuilt for each case, because setTextFormat changes the list in place.
        withRanges("abcdefghijkl", {{1, 4}, {2, 8}, {3, 12}});
        field->setTextFormat(k.format, k.b, k.c);
        EXPECT_EQ(ranges(), k.expected) << k.b << "," << k.c;
    }
    withRanges("abcdefghijkl", {{1, 4}, {2, 8}, {3, 12}});
    // In turn: end before start, start at the text length, start below -1, end past the length.
    for (auto span : {std::pair{5, 3}, {12, -1}, {-2, 3}, {0, 13}}) {
        int b = span.first, c = span.second;
        EXPECT_EQ(thrownMessage([&] { field->setTextFormat(bold, b, c); }), "RangeError:") << b << "," << c;
    }
    // The rejected calls must throw before they touch a range, so the layout is still the one
    // built above.
    EXPECT_EQ(ranges(), "1[0,4) 2[4,8) 3[8,12)");
}

TEST_F(TextFieldModelTest, GetTextFormatKeepsWhatTheEndRangesShare) {
    withRanges("abcdefghi", {{0xFF0000, 3}, {0x00FF00, 6}, {0xFF0000, 9}});
    // Only the first and last range of the span are compared. 1 to 8 begins in [0,3) and ends in
    // [6,9), both red, so the green between them goes unnoticed.
    EXPECT_EQ(field->getTextFormat(1, 8)->color, 0xFF0000) << "the middle range is not consulted";
    EXPECT_EQ(field->getTextFormat(4, 5)->color, 0x00FF00);
    // 2 to 4 spans red and green: the colours differ and the result leaves colour unset, while the
    // shared size 12 survives.
    EXPECT_FALSE(field->getTextFormat(2, 4)->color.has_value());
    EXPECT_EQ(field->getTextFormat(2, 4)->size, 12);
    EXPECT_FALSE(field->getTextFormat(5, 5)->size.has_value()) << "an empty span reads nothing";
    EXPECT_NE(field->getTextFormat(0, 3), field->textEngine_->textFormatRanges[0]->format);
    // A start equal to the length is out of bounds even when the span is empty, unlike 5, 5 inside
    // the text.
    for (auto span : {std::pair{9, 9}, {-2, 3}, {0, 10}}) {
        int b = span.first, c = span.second;
        EXPECT_EQ(thrownMessage([&] { field->getTextFormat(b, c); }), "RangeError:The supplied index is out of bounds");
    }
    // On empty text the call without arguments gives a format with nothing set, but an explicit 0
    // throws, since 0 is already the length.
    field->set_text(rt::String(""));
    EXPECT_FALSE(field->getTextFormat()->size.has_value());
    EXPECT_EQ(thrownMessage([&] { field->getTextFormat(0); }), "RangeError:The supplied index is out of bounds");
}

TEST_F(TextFieldModelTest, ReplacingTextMovesTheRanges) {
    struct Case {
        int32_t b, c;
        const char* text;
        const char* expected;
        const char* result;
    };
    // Inserted text joins the range that ends at or contains the start: at 4, "zz" stretches
    // colour 1 to [0,6). At 0 no range lies before it, so it gets a new one with the current
    // format. For 2 to 6 with "k" the text shrinks by 3: colour 1 is cut to [0,2) and colour 2
    // becomes [2,5), taking in the "k". A range replaced whole disappears. Reversed or too long
    // spans are ignored without an error.
    for (const Case& k : {Case{4, 4, "zz", "1[0,6) 2[6,10)", "abcdzzefgh"},
                          Case{0, 0, "zz", "c[0,2) 1[2,6) 2[6,10)", "zzabcdefgh"},
                          Case{8, 8, "zz", "1[0,4) 2[4,10)", "abcdefghzz"},
                          Case{2, 6, "k", "1[0,2) 2[2,5)", "abkgh"},
                          Case{4, 8, "k", "1[0,4) c[4,5)", "abcdk"},
                          Case{0, 8, "", "c[0,0)", ""},
                          Case{0, 8, "q", "c[0,1)", "q"},
                          Case{5, 3, "q", "1[0,4) 2[4,8)", "abcdefgh"},
                          Case{0, 9, "q", "1[0,4) 2[4,8)", "abcdefgh"}}) {
        withRanges("abcdefgh", {{1, 4}, {2, 8}});
        // 7 differs from each caret position expected below, so a caret that failed to move would
        // be noticed.
        field->caretIndex_ = field->selectionIndex_ = 7;
        field->replaceText(k.b, k.c, rt::String(k.text));
        EXPECT_EQ(ranges(), k.expected) << k.b << "," << k.c << " " << k.text;
        EXPECT_EQ(field->get_text().str(), k.result);
        // The ignored spans leave the text as it was, and the caret rule applies only to real
        // replacements. The byte count can stand for code units because the texts are ASCII.
        if (std::string(k.result) != "abcdefgh") {
            EXPECT_EQ(field->get_caretIndex(), k.b + static_cast<int32_t>(std::string(k.text).size()));
        }
    }
}

TEST_F(TextFieldModelTest, MaxCharsAndRestrictLimitTypingOnly) {
    field->set_text(rt::String("abcd"));
    field->set_maxChars(6);
    field->caretIndex_ = field->selectionIndex_ = 4;
    // 6 - 4 leaves room for two units, so "wxyz" is cut to "wx" rather than refused.
    field->replaceSelectedText_(rt::String("wxyz"), true);
    EXPECT_EQ(field->get_text().str(), "abcdwx");
    field->replaceSelectedText_(rt::String("q"), true);
    EXPECT_EQ(field->get_text().str(), "abcdwx") << "a full field takes no insertion";
    // Moves one end of the selection back by one, so the last character is selected. Replacing it
    // frees one place in the full field, and "123" is cut to "1".
    field->selectionIndex_ = 5;
    field->replaceSelectedText_(rt::String("123"), true);
    EXPECT_EQ(field->get_text().str(), "abcdw1");

    field->set_text(rt::String("abcd"));
    field->setSelection(1, 2);
    // Room is 6 - 4 + 1 for the selected "b", which lets in "wxy".
    field->replaceSelectedText_(rt::String("wxyz"), true);
    EXPECT_EQ(field->get_text().str(), "awxycd") << "a selected character makes room for one more";

    // The field now holds 6 units, its maximum, and only digits may be typed; the three calls
    // below still add letters and bring it to 12.
    field->set_restrict(rt::String("0-9"));
    field->replaceText(0, 0, rt::String("zz"));
    field->appendText(rt::String("yy"));
    field->replaceSelectedText(rt::String("ab"));
    EXPECT_EQ(field->get_text().str(), "zzawxycdyyab") << "replaceText, appendText and replaceSelectedText ignore both";
    // The last range must grow with the text, or the added characters would have no format.
    EXPECT_EQ(field->textEngine_->textFormatRanges.back()->end, field->get_length());
}

// Adds a laid out three-line text to the base fixture. The default format is set before the text,
// because the text's range takes the format current at that moment.
struct TextFieldQueryTest : TextFieldModelTest {
    void SetUp() override {
        TextFieldModelTest::SetUp();
        field->set_defaultTextFormat(colored(1));
        field->set_multiline(true);
        field->set_width(200);
        field->set_height(200);
        // Offsets used throughout: "one\n" is 0 to 3, "two\n" 4 to 7, "three" 8 to 12, and the
        // length is 13.
        field->set_text(rt::String("one\ntwo\nthree"));
    }
};

TEST_F(TextFieldQueryTest, LinesAndParagraphs) {
    ASSERT_EQ(field->get_numLines(), 3);
    struct Case {
        const char* what;
        std::function<int32_t(int32_t)> query;
        std::vector<std::pair<int32_t, int32_t>> inOut;
    };
    // Index 13, just past the last character, still counts as part of the last line and paragraph;
    // 14 does not. Lengths include the line break, hence 4 for "two\n". A paragraph that runs to
    // the end of the text counts one more than its characters: 6 for "three", where getLineLength
    // gives 5. Bad input gives -1, except for getLineLength, which gives 0.
    const std::vector<Case> cases = {
        {"getLineIndexOfChar", [&](int32_t i) { return field->getLineIndexOfChar(i); }, {{3, 0}, {4, 1}, {13, 2}, {14, -1}, {-1, -1}}},
        {"getLineOffset", [&](int32_t i) { return field->getLineOffset(i); }, {{0, 0}, {1, 4}, {2, 8}, {3, -1}, {-1, -1}}},
        {"getLineLength", [&](int32_t i) { return field->getLineLength(i); }, {{0, 4}, {1, 4}, {2, 5}, {3, 0}, {-1, 0}}},
        {"getFirstCharInParagraph", [&](int32_t i) { return field->getFirstCharInParagraph(i); }, {{10, 8}, {5, 4}, {2, 0}, {13, 8}, {14, -1}}},
        {"getParagraphLength", [&](int32_t i) { return field->getParagraphLength(i); }, {{5, 4}, {13, 6}, {0, 4}, {14, -1}}},
    };
    for (const Case& c : cases)
        for (auto [in, out] : c.inOut) EXPECT_EQ(c.query(in), out) << c.what << "(" << in << ")";
    EXPECT_EQ(field->getLineText(1).str(), "two\n");
    EXPECT_EQ(field->getLineText(2).str(), "three");
    // A line that does not exist gives a null string, which can be told from an empty line.
    EXPECT_TRUE(field->getLineText(3).isNull());
    EXPECT_TRUE(field->getLineText(-1).isNull());
}

TEST_F(TextFieldQueryTest, CharacterBoxesAndPoints) {
    // A box needs a real character, so 13 has none, although the line queries accept it.
    EXPECT_FALSE(field->getCharBoundaries(13).has_value());
    EXPECT_FALSE(field->getCharBoundaries(-1).has_value());
    std::optional<geom::Rectangle> o = field->getCharBoundaries(0), n = field->getCharBoundaries(1);
    ASSERT_TRUE(o && n);
    EXPECT_EQ(o->x, 2) << "the gutter";
    EXPECT_DOUBLE_EQ(n->x, o->x + o->width);
    const double y = o->y + o->height / 2;
    EXPECT_EQ(field->getCharIndexAtPoint(2, y), -1) << "x 2 is outside";
    // The two lookups differ: this one names the character whose box holds the point, while
    // getPosition_ picks the nearer edge of it. Right of the middle of character 1 they give 1 and
    // 2.
    EXPECT_EQ(field->getCharIndexAtPoint(n->x + n->width * 0.75, y), 1) << "the character under the point";
    EXPECT_EQ(field->getPosition_(n->x + n->width * 0.75, y), 2) << "a click there puts the caret after it";
    EXPECT_EQ(field->getPosition_(n->x + n->width * 0.25, y), 1);
    EXPECT_EQ(field->getPosition_(300, 500), 13) << "below the text: the last line, at the end";
    EXPECT_EQ(field->getLineIndexAtPoint(10, y), 0);
    std::optional<geom::Rectangle> t = field->getCharBoundaries(4);
    ASSERT_TRUE(t);
    EXPECT_EQ(field->getLineIndexAtPoint(10, t->y + 1), 1);
    EXPECT_EQ(field->getCharIndexOnDifferentLine_(1, 1), 5);
}

// A point never puts the caret between the two units of a pair, also when a format range starts at the
// low unit and the halves are laid out in groups of their own.
TEST_F(TextFieldQueryTest, PositionsStepOverSurrogatePairs) {
    for (bool split : {false, true}) {
        field->set_text(rt::String("\xF0\x9F\x98\x80z"));  // units 0-1, then z at 2
        // The new range starts at unit 1, between the two halves of the pair.
        if (split) field->setTextFormat(colored(2), 1, 3);
        std::optional<geom::Rectangle> high = field->getCharBoundaries(0), low = field->getCharBoundaries(1);
        ASSERT_TRUE(high && low);
        // Checks the setup itself: without the split the low unit has no width, so the cases below
        // would not test separate groups.
        ASSERT_EQ(low->width > 0, split) << "the low unit has a glyph only in a group of its own";
        const double y = high->y + high->height / 2;
        EXPECT_EQ(field->getPosition_(high->x + high->width * 0.25, y), 0) << split;
        // Past the middle of the high unit the plain nearest edge would be 1, inside the pair, so
        // the position moves on to 2.
        EXPECT_EQ(field->getPosition_(high->x + high->width * 0.75, y), 2) << split;
        if (split) {
            // Near the left edge of the low unit, 1 would again be nearest, and the answer is
            // again 2.
            EXPECT_EQ(field->getPosition_(low->x + low->width * 0.25, y), 2);
        }
    }
}

TEST_F(TextFieldQueryTest, LineMetricsMarginFollowsTheCurrentAlignment) {
    const double w = field->textEngine_->width;
    const double lw = field->getLineMetrics(0)->width;
    EXPECT_GT(lw, 0);
    struct Case {
        int32_t align;
        double x;
    };
    for (Case c : {Case{TextFormatAlign::CENTER, (w - lw) * 0.5}, Case{TextFormatAlign::RIGHT, w - lw - 2},
                   Case{TextFormatAlign::END, w - lw - 2}, Case{TextFormatAlign::LEFT, 2}, Case{TextFormatAlign::START, 2},
                   Case{TextFormatAlign::JUSTIFY, 2}, Case{99, 2}}) {
        // Written into the field's own format without a setter, so the margin has to be worked out
        // from it when the metrics are asked for.
        field->textFormat_->align = c.align;
        EXPECT_DOUBLE_EQ(field->getLineMetrics(0)->x, c.x) << c.align;
    }
    // A line past the last one gives an object filled with zeros, not null, so its fields can be
    // read directly.
    rt::Ref<TextLineMetrics> beyond = field->getLineMetrics(7);
    EXPECT_EQ(beyond->width + beyond->height + beyond->ascent + beyond->descent + beyond->leading, 0);
}

TEST_F(TextFieldModelTest, StaticTextDrawsAndHitTestsAsAShape) {
    auto text = rt::make<StaticText>();
    EXPECT_TRUE(text->graphics_);
    // The graphics exist from the start but have no bounds until something is drawn, and getBounds
    // then reports an empty rectangle.
    EXPECT_FALSE(text->graphics_->bounds_.has_value());
    EXPECT_TRUE(text->text.isNull());
    geom::Rectangle empty = text->getBounds(text.get());
    EXPECT_EQ(empty.width + empty.height, 0);

    auto shape = rt::make<display::Shape>();
    // The same triangle goes into the static text and into a plain Shape, which serves as the
    // reference for hits and pixels.
    for (display::Graphics* g : {&text->get_graphics(), &shape->get_graphics()}) {
        g->beginFill(0x00FF00);
        g->moveTo(0, 0);
        g->lineTo(20, 0);
        g->lineTo(0, 20);
        g->endFill();
    }
    text->text = rt::String("A");
    EXPECT_EQ(text->getBounds(text.get()).width, 20) << "setting text leaves the drawing";
    // The slanted side is the line x + y = 20. Point 2, 2 lies inside; 15, 15 lies within the
    // bounding box but beyond that side, so it tests the shape and not the box; 30, 2 is outside
    // both.
    for (auto [x, y] : {std::pair{2.0, 2.0}, {15.0, 15.0}, {30.0, 2.0}})
        EXPECT_EQ(text->hitTestPoint(x, y, true), shape->hitTestPoint(x, y, true)) << x << "," << y;
    auto a = rt::make<display::BitmapData>(24, 24, true, 0), b = rt::make<display::BitmapData>(24, 24, true, 0);
    a->draw(text.get());
    b->draw(shape.get());
    // 4 + 4 is below 20, so this pixel must be opaque green. Without this check two blank bitmaps
    // would also pass the comparison below.
    EXPECT_EQ(static_cast<uint32_t>(a->getPixel32(4, 4)), 0xFF00FF00u);
    int32_t differ = 0;
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 24; ++x) differ += a->getPixel32(x, y) != b->getPixel32(x, y);
    EXPECT_EQ(differ, 0);
}

}  // namespace
}  // namespace kite::text
