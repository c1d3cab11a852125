#include <gtest/gtest.h>

#include "runtime/Regex.h"
#include "runtime/Thrown.h"

namespace {

using rt::Regex;

rt::Ref<Regex> re(std::u16string_view pattern, std::string_view options = "") { return rt::make<Regex>(pattern, options); }

TEST(RegexTest, MatchKeepsGroupsAndTheTextAroundThem) {
    auto r = re(u"(\\w+)@(\\w+)(!)?");
    ASSERT_TRUE(r->match(u"mail bob@host now"));
    EXPECT_EQ(r->matched(0), u"bob@host");
    EXPECT_EQ(r->matched(1), u"bob");
    EXPECT_EQ(r->matched(2), u"host");
    EXPECT_FALSE(r->group(3).has_value());  // took no part
    EXPECT_FALSE(r->group(9).has_value());  // no such group
    EXPECT_EQ(r->matchedLeft(), u"mail ");
    EXPECT_EQ(r->matchedRight(), u" now");
    EXPECT_EQ(r->matchedSpan(2).start, 9u);
    // Searching from an offset; a failed match forgets the last one.
    ASSERT_TRUE(r->match(u"a@b c@d", 3));
    EXPECT_EQ(r->matched(0), u"c@d");
    // A group that took part in the last match and takes none in the next reads as absent.
    ASSERT_TRUE(r->match(u"x@y!"));
    EXPECT_EQ(r->matched(3), u"!");
    ASSERT_TRUE(r->match(u"p@q"));
    EXPECT_FALSE(r->group(3).has_value());
    EXPECT_FALSE(r->match(u"none"));
    EXPECT_FALSE(r->group(0).has_value());
    EXPECT_EQ(r->matchedRight(), u"");
}

TEST(RegexTest, OptionLetters) {
    struct Case {
        std::u16string_view pattern;
        std::string_view options;
        std::u16string_view text;
        bool matches;
    };
    const Case cases[] = {
        {u"abc", "", u"xABCx", false},
        {u"abc", "i", u"xABCx", true},
        {u"^.$", "", u"\U0001F600", false},  // two code units without "u"
        {u"^.$", "u", u"\U0001F600", true},   // one character with it
        // A lone surrogate in the text is no error with "u": the valid part still matches.
        {u"b", "u", u"a\xD800" u"b", true},
        {u"^\\w$", "u", u"\xD800", false},
        {u"a.c", "gx", u"abc", true},  // unknown letters are ignored
    };
    for (const auto& c : cases) {
        EXPECT_EQ(re(c.pattern, c.options)->match(c.text), c.matches)
            << std::string(c.options) << " " << c.pattern.size();
    }
}

TEST(RegexTest, ReplaceMapAndSplit) {
    struct Case {
        std::u16string_view pattern;
        std::string_view options;
        std::u16string_view text;
        std::u16string_view by;
        std::u16string_view replaced;
    };
    const Case cases[] = {
        {u"o", "", u"foo boo", u"0", u"f0o boo"},
        {u"o", "g", u"foo boo", u"0", u"f00 b00"},
        {u"(\\w)(\\d)", "g", u"a1 b2", u"$2$1", u"1a 2b"},
        {u"(x)|(y)", "g", u"xy", u"[$2]", u"[][y]"},   // a group that took no part gives ""
        {u"a", "", u"a", u"$$ $ $z", u"$ $ $z"},          // "$$" is one "$", other "$" literal
        {u"x*", "g", u"abc", u"-", u"-a-b-c-"},          // empty matches advance one character
        {u"", "gu", u"\U0001F600", u".", u".\U0001F600."},  // never inside a surrogate pair with "u"
        {u"^\\s+|\\s+$", "g", u"  mid  ", u"", u"mid"},
        {u"^", "", u"abc", u"-", u"-abc"},                // one empty match at the start
        {u"z", "g", u"abc", u"-", u"abc"},
    };
    for (const auto& c : cases) EXPECT_EQ(re(c.pattern, c.options)->replace(c.text, c.by), c.replaced) << c.text.size();

    auto upper = re(u"[a-z]+", "g");
    EXPECT_EQ(upper->map(u"ab-cd", [](Regex& r) { return u"<" + r.matched(0) + u">"; }), u"<ab>-<cd>");
    auto once = re(u"\\d");
    EXPECT_EQ(once->map(u"1 2", [](Regex& r) { return r.matched(0) + r.matched(0); }), u"11 2");

    using Pieces = std::vector<std::u16string>;
    EXPECT_EQ(re(u",", "g")->split(u"a,b,,c"), (Pieces{u"a", u"b", u"", u"c"}));
    EXPECT_EQ(re(u",")->split(u"a,b,,c"), (Pieces{u"a", u"b,,c"}));
    EXPECT_EQ(re(u"x*", "g")->split(u"abc"), (Pieces{u"a", u"b", u"c"}));
    EXPECT_EQ(re(u",", "g")->split(u""), (Pieces{u""}));
}

TEST(RegexTest, ALimitCountsAsNoMatch) {
    // Nested quantifiers on a near miss backtrack exponentially; the match limit ends the search.
    std::u16string text(40, u'a');
    text += u'!';
    auto r = re(u"(a+)+$", "g");
    EXPECT_FALSE(r->match(text));
    EXPECT_TRUE(r->lastHitLimit());
    EXPECT_EQ(r->replace(text, u""), text);
    EXPECT_EQ(r->split(text).size(), 1u);
    EXPECT_TRUE(r->match(u"aaa"));
    EXPECT_FALSE(r->lastHitLimit());
}

TEST(RegexTest, APatternThatDoesNotCompileNamesItself) {
    std::string error;
    EXPECT_EQ(Regex::tryCreate(u"[z-a]", "", &error), nullptr);
    EXPECT_NE(error.find("[z-a]"), std::string::npos) << error;
    EXPECT_THROW(rt::make<Regex>(std::u16string_view(u"a\\"), ""), rt::Thrown);
    EXPECT_NE(Regex::tryCreate(u"a|b", "g"), nullptr);
}

}  // namespace
