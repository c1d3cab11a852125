/*
 * Checks the layout a text engine makes for a field: line breaks, scroll limits, font heights,
 * wrapping, justification, format ranges and the cache of shaped runs. Most tests set options such
 * as wordWrap and width first and then call layout, which stores the text, puts one format range
 * over all of it and runs update. The results are read back from layoutGroups and from the vectors
 * that hold one entry per line. Indices count UTF-16 units, and x positions include a gutter of 2
 * pixels at each side.
 */
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <map>
#include <cstdlib>

#include "kite/text/TextField.h"
#include "kite/text/TextFieldType.h"
#include "kite/text/TextFormatAlign.h"
#include "kite/text/TextTest.h"
#include "kite/text/_internal/TextEngine.h"

namespace kite::text {
namespace {

using _internal::TextEngine;
using _internal::TextFormatRange;
using _internal::TextLayoutGroup;

struct TextEngineTest : KiteTest {
    rt::Ref<TextField> field = rt::make<TextField>();
    rt::Ref<TextEngine> engine = rt::make<TextEngine>(field.get());
    FontsFolder fonts;  // no device font files: the classic names come from the installed fonts

    // The field's default format has its values filled in, while the formats from sans() name a
    // font and a size alone.
    TextEngineTest() {
        field->defaultTextFormat_ = rt::make<TextFormat>("_sans", 12, 0, false, false, false, "", "", TextFormatAlign::LEFT, 0, 0, 0, 0);
    }
    // One range over the whole text in this format.
    void layout(const std::u16string& text, rt::Ref<TextFormat> format) {
        engine->text = text;
        // The end is the number of code units, so a character made of a pair counts as two; a
        // range that ends before the text does makes update print a warning.
        engine->textFormatRanges = {rt::make<TextFormatRange>(std::move(format), 0, static_cast<int32_t>(text.size()))};
        engine->update();
    }
    rt::Ref<TextFormat> sans(int size = 12) { return rt::make<TextFormat>("_sans", size); }
    // The right edge of a group without its trailing spaces.
    double inkRight(const TextLayoutGroup& g) const {
        double right = g.offsetX + g.width;
        // i walks back through the text while k walks back through the group's own advances: for a
        // group over [4,7) they start at 6 and 2. The walk stops at the first character that is
        // not a space, and the bound on i keeps a group of spaces alone from running into the one
        // before it.
        for (int32_t i = g.endIndex - 1, k = g.endIndex - g.startIndex - 1; i >= g.startIndex && engine->text[i] == u' '; --i, --k)
            right -= g.getAdvance(k);
        return right;
    }
};

TEST_F(TextEngineTest, LineBreaksAreEveryCarriageReturnAndLineFeed) {
    engine->text = u"x\r\n\ny";
    engine->getLineBreaks();
    EXPECT_EQ(engine->lineBreaks, (std::vector<int32_t>{1, 2, 3}));
    // The answer is the first break at or after the index: 2 is itself a break, and past the last
    // one, at 3, there is none, so 4 gives -1.
    EXPECT_EQ(engine->getLineBreakIndex(2), 2);
    EXPECT_EQ(engine->getLineBreakIndex(4), -1);
    EXPECT_EQ(engine->getLine(0).str(), "x");
    EXPECT_EQ(engine->getLine(3).str(), "\ny");
    EXPECT_TRUE(engine->getLine(5).isNull());
}

TEST_F(TextEngineTest, RestrictFiltersInputThroughItsCompiledForm) {
    EXPECT_EQ(engine->restrictText(rt::String("a1b2")).str(), "a1b2");
    engine->set_restrict(rt::String("0-9"));
    EXPECT_EQ(engine->restrictText(rt::String("a1b2")).str(), "12");
    EXPECT_EQ(engine->trimText(rt::String("12345")).str(), "12345");
    engine->maxChars = 3;
    EXPECT_EQ(engine->trimText(rt::String("12345")).str(), "123");
}

TEST_F(TextEngineTest, ScrollLimitsFollowTheLineHeights) {
    auto f = sans(20);
    f->ascent_ = 1;
    f->descent_ = 0.5;
    layout(u"a\nb\nc\nd\ne\nf", f);
    ASSERT_EQ(engine->numLines, 6);
    EXPECT_EQ(engine->lineHeights, std::vector<double>(6, 30));
    EXPECT_EQ(engine->textHeight, 180);
    EXPECT_EQ(engine->get_maxScrollV(), 4);
    struct Case {
        int32_t set, reads, bottom;
    } cases[] = {{1, 1, 3}, {2, 2, 4}, {9, 4, 6}, {-3, 1, 3}};
    for (const Case& c : cases) {
        engine->set_scrollV(c.set);
        EXPECT_EQ(engine->get_scrollV(), c.reads) << c.set;
        EXPECT_EQ(engine->get_bottomScrollV(), c.bottom) << c.set;
    }
}

TEST_F(TextEngineTest, WithoutAnyFontMetricsFallBackToTheSize) {
    plat::testing_::TempDir conf;
    setenv("FONTCONFIG_FILE", conf.file("fonts.conf", "<fontconfig></fontconfig>").c_str(), 1);
    // Fontconfig keeps the configuration it has loaded, so changing the variable needs a reload to
    // count. The same pair of steps after the layout brings the installed fonts back for the tests
    // that follow.
    FcInitReinitialize();
    auto f = sans(20);
    f->leading = 3;
    // Without metrics the ascent is the size, 20, and the descent 0.185 of it, 3.7; with the
    // leading of 3 that makes 26.7, which the line height below holds as the whole number 27.
    EXPECT_NEAR(TextEngine::getFormatHeight(*f), 26.7, 1e-9);
    layout(u"x", f);
    unsetenv("FONTCONFIG_FILE");
    FcInitReinitialize();
    ASSERT_EQ(engine->lineAscents.size(), 1u);
    EXPECT_EQ(engine->lineAscents[0], 20);
    EXPECT_NEAR(engine->lineDescents[0], 3.7, 1e-9);
    EXPECT_EQ(engine->lineHeights[0], 27);
}

TEST_F(TextEngineTest, ATrailingBreakGivesAnEmptyGroupOnItsOwnLine) {
    auto f = sans();
    f->leftMargin = 6;
    for (int32_t type : {TextFieldType::DYNAMIC, TextFieldType::INPUT}) {
        engine->type = type;
        layout(u"ab\n", f);
        ASSERT_EQ(engine->layoutGroups.size(), 2u);
        const TextLayoutGroup& a = *engine->layoutGroups[0];
        const TextLayoutGroup& b = *engine->layoutGroups[1];
        // The x of 8 is the gutter of 2 plus the left margin of 6. The second group is [3,3): it
        // has no characters but marks the line after the break, which counts as a line in an input
        // field only.
        EXPECT_EQ(std::make_tuple(a.startIndex, a.endIndex, a.offsetX, a.lineIndex, a.offsetY), std::make_tuple(0, 2, 8.0, 0, 2.0));
        EXPECT_EQ(std::make_tuple(b.startIndex, b.endIndex, b.offsetX, b.lineIndex), std::make_tuple(3, 3, 8.0, 1));
        EXPECT_EQ(engine->numLines, type == TextFieldType::INPUT ? 2 : 1);
    }
}

TEST_F(TextEngineTest, WrappedLinesStayInsideTheBox) {
    engine->wordWrap = true;
    engine->width = 100;
    layout(u"WWWWWWWWWWWWWWWWWW tiny words and then MMMMMMMMMMMMMMMMMMMMMMMMMM i\u0301i\u0301i\u0301 x", sans());
    ASSERT_GT(engine->numLines, 3);
    int32_t expectedStart = 0;
    for (const auto& g : engine->layoutGroups) {
        // Groups are in order; only the space a line wraps at falls between two of them.
        EXPECT_TRUE(g->startIndex == expectedStart || (g->startIndex == expectedStart + 1 && engine->text[expectedStart] == u' '))
            << g->startIndex << " after " << expectedStart;
        expectedStart = g->endIndex;
        // A single unit cannot be divided further, so a group of one is not held to the right
        // edge, which is 100 less the gutter, 98.
        if (g->endIndex - g->startIndex > 1) {
            EXPECT_LE(inkRight(*g), 98) << g->startIndex << ".." << g->endIndex;
        }
    }
    // The long word was split between glyphs: some line holds only part of it.
    EXPECT_LT(engine->layoutGroups[0]->endIndex, 18);

    // A word that wraps at the start of a line leaves the line above whole.
    layout(u"ab\nWWWWWWWWWWWWWWWWWWWWWWW", sans());
    ASSERT_FALSE(engine->layoutGroups.empty());
    EXPECT_EQ(engine->layoutGroups[0]->endIndex, 2);
    EXPECT_EQ(engine->layoutGroups[0]->width, engine->layoutGroups[0]->getAdvance(0) + engine->layoutGroups[0]->getAdvance(1));
}

TEST_F(TextEngineTest, LongWordsBreakBetweenCharactersNotInsidePairs) {
    engine->wordWrap = true;
    engine->width = 40;
    // A word of characters of two code units, alone and after one of one unit, so that the breaks would
    // fall at even and at odd unit indices.
    for (const char16_t* prefix : {u"", u"a"}) {
        std::u16string text = prefix;
        for (int i = 0; i < 8; ++i) text += u"\U0001F600";
        layout(text, sans(16));
        ASSERT_GT(engine->numLines, 2) << "prefix " << text.size() % 2;
        for (const auto& g : engine->layoutGroups) {
            const auto start = static_cast<size_t>(g->startIndex);
            // Units from DC00 to DFFF are second halves of pairs. The size is tested first because
            // a group may begin at the very end of the text, where there is no unit to read.
            EXPECT_FALSE(start < text.size() && text[start] >= 0xDC00 && text[start] <= 0xDFFF)
                << "a line starts inside a pair at " << start << ", prefix " << text.size() % 2;
        }
    }
}

TEST_F(TextEngineTest, MarginsAndIndentsPlaceWrappedLines) {
    auto f = sans();
    f->leftMargin = 10;
    f->blockIndent = 4;
    engine->wordWrap = true;
    engine->width = 100;
    layout(u"one two three four five six seven eight nine ten", f);
    ASSERT_GT(engine->numLines, 2);
    int32_t line = -1;
    for (const auto& g : engine->layoutGroups) {
        // Later groups of a line stand to the right of its first one, so just the first is
        // compared with the left edge.
        if (g->lineIndex == line) continue;
        line = g->lineIndex;
        // Gutter 2, left margin 10 and block indent 4 make 16, on wrapped lines as on the first.
        EXPECT_EQ(g->offsetX, 16) << "line " << line;
    }
}

TEST_F(TextEngineTest, JustifiedLinesReachTheRightEdgeButTheLastLine) {
    auto f = sans();
    f->align = TextFormatAlign::JUSTIFY;
    f->rightMargin = 5;
    engine->wordWrap = true;
    engine->width = 120;
    layout(u"aa bb cc dd ee ff gg hh ii jj kk ll", f);
    ASSERT_GT(engine->numLines, 1);
    std::vector<double> rightEdge(static_cast<size_t>(engine->numLines), 0);
    for (const auto& g : engine->layoutGroups)
        rightEdge[static_cast<size_t>(g->lineIndex)] = std::max(rightEdge[static_cast<size_t>(g->lineIndex)], g->offsetX + g->width);
    // A line may consist of several groups, so its edge is the largest right end among them.
    // Justified lines end at 120 - 2 - 5 = 113; the last line stays more than a pixel short of
    // that.
    for (size_t line = 0; line + 1 < rightEdge.size(); ++line) EXPECT_NEAR(rightEdge[line], 120 - 2 - 5, 1e-9) << line;
    EXPECT_LT(rightEdge.back(), 120 - 2 - 5 - 1);
}

TEST_F(TextEngineTest, RangesShortOfTheTextAreReportedAndLaidOutAsFarAsTheyGo) {
    engine->text = u"abc def";
    engine->textFormatRanges = {rt::make<TextFormatRange>(sans(), 0, 2)};
    testing::internal::CaptureStdout();
    engine->update();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("WARNING"), std::string::npos) << out;
    EXPECT_NE(out.find("TextEngine"), std::string::npos) << out;
    ASSERT_FALSE(engine->layoutGroups.empty());
    EXPECT_EQ(engine->layoutGroups[0]->startIndex, 0);
}

TEST_F(TextEngineTest, RangesChangeFormatInsideAWord) {
    engine->text = u"abcdef ghi";
    auto big = sans(20);
    // The ranges meet at 3, inside "abcdef", so the group must end there although the text has no
    // space at that place.
    engine->textFormatRanges = {rt::make<TextFormatRange>(sans(), 0, 3), rt::make<TextFormatRange>(big, 3, 10)};
    engine->update();
    ASSERT_GE(engine->layoutGroups.size(), 2u);
    EXPECT_EQ(engine->layoutGroups[0]->endIndex, 3);
    EXPECT_EQ(engine->layoutGroups[1]->startIndex, 3);
    EXPECT_EQ(engine->layoutGroups[1]->format, big);
    EXPECT_EQ(engine->layoutGroups[0]->height, engine->layoutGroups[1]->height);  // one line, one height
}

TEST_F(TextEngineTest, ASecondLayoutShapesNothingNew) {
    // Every run is cached on its first shaping; a second pass finds them all and stores nothing new.
    auto snapshot = [&] {
        // Keeps the address of each shaped run by its text, so a run that was shaped again and
        // stored under the same text would show up as a difference, not just a new entry.
        std::map<std::u16string, const void*> words;
        for (const auto& [key, map] : engine->shapeCache_->shortWordMap_)
            for (const auto& [text, positions] : map) words[text] = positions.get();
        return words;
    };
    layout(u"the same words again and again and a much longer runofcharacters", sans());
    auto first = snapshot();
    size_t longRuns = engine->shapeCache_->longWordMap_.size();
    EXPECT_GT(first.size(), 3u);
    engine->update();
    EXPECT_EQ(snapshot(), first);
    EXPECT_EQ(engine->shapeCache_->longWordMap_.size(), longRuns);
}

}  // namespace
}  // namespace kite::text
