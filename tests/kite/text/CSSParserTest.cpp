/*
 * Feeds style sheets to the CSS parser and compares the records it returns with short one-line
 * descriptions. Parsing yields a sheet record holding a list of rule records, which describe and
 * describeRule flatten to text, calling each other for nested sheets. Further tests compare the
 * parser's own matching with that of its regular expressions, on ordinary sheets and on very long
 * ones. The editing operations work on a second record layout, built by rule and printed by
 * rulesOf, so the two sets of helpers are not interchangeable.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "kite/KiteTest.h"
#include "kite/text/_internal/CSSParser.h"
#include "kite/text/_internal/CSSScanner.h"
#include "runtime/Reflect.h"
#include "runtime/Regex.h"
#include "runtime/Type.h"

namespace kite::text::_internal {
namespace {

using rt::Anon;
using rt::Array;
using rt::Dynamic;
using rt::Ref;

struct CSSParserTest : KiteTest {};

// Keeps a null value apart from an empty string in the expected texts.
std::string text(const Dynamic& d) { return d.isNull() ? "<null>" : d.toString().str(); }

// One line per rule record: type, selector, then declarations, comments or nested rules.
std::string describe(const Ref<Anon>& sheet);
// Works by record type, and the order of the checks matters. Imports and keyframes carry their raw
// text in "styles" and return before a selector is looked up. A media rule holds a whole nested
// sheet in "subStyles" and returns before "declarations" is read. What remains, such as "rule" and
// "font-face", is printed with its declarations.
std::string describeRule(const Dynamic& rule) {
    Anon& r = *rule.asAnon();
    std::string type = text(r.get("type"));
    if (type == "imports") return "imports " + text(r.get("styles"));
    if (type == "keyframes") return "keyframes " + text(r.get("styles"));
    std::string out = type + " '" + text(r.get("selectors")) + "'";
    if (r.has("comments")) out += " " + text(r.get("comments"));
    if (type == "media") return out + " (" + describe(Ref<Anon>(r.get("subStyles").asAnon())) + ")";
    out += " {";
    for (const Dynamic& d : r.get("declarations").asArray()->items) {
        Anon& decl = *d.asAnon();
        // A line that gives no property and value pair is marked defective. In "p { ; : ; color }"
        // the empty pieces vanish and "color" prints as "!=color;", that is the mark, an empty
        // property and the text as value.
        out += decl.has("defective") ? "!" : "";
        out += text(decl.get("property")) + "=" + text(decl.get("value")) + ";";
    }
    return out + "}";
}
std::string describe(const Ref<Anon>& sheet) {
    std::string out;
    for (const Dynamic& rule : sheet->get("rules").asArray()->items) out += (out.empty() ? "" : " | ") + describeRule(rule);
    return out;
}

TEST_F(CSSParserTest, ParsesTheRulesOfATable) {
    struct Case {
        const char* css;
        const char* rules;
    };
    // Points that are easy to miss in the expected texts: line breaks in a selector collapse to
    // one "\n"; a quoted ";" stays in its value; the ";" before "base64" does not end the value
    // but is dropped from it; and a value stops at a second ":", so "a:b" reads as "a". A block
    // without a selector ends the reading, so the "p" rule behind "{ color: red }" yields nothing.
    const Case cases[] = {
        {"h1 { font-size: 20px; color: #00ff00 }", "rule 'h1' {font-size=20px;color=#00ff00;}"},
        {"/* note */ em { font-style: italic }", "rule 'em' /* note */ {font-style=italic;}"},
        {"@import url(x.css); p { color: #123456 }", "imports @import url(x.css); | rule 'p' {color=#123456;}"},
        {"q { content: ';' }", "rule 'q' {content=';';}"},
        {"H3, H4 { }", "rule 'H3, H4' {}"},
        {"h1,\r\n\n\nh2 { x: 1 }", "rule 'h1,\nh2' {x=1;}"},
        {"@font-face { font-family: x }", "font-face '@font-face' {font-family=x;}"},
        {"p { src: x;base64,AAAA }", "rule 'p' {src=xbase64,AAAA;}"},
        {"a { background: url(data:image/png;base64,AAAA) }", "rule 'a' {background=url(data;}"},
        {"p { ; : ; color }", "rule 'p' {!=color;}"},
        {"p { font-family: a:b }", "rule 'p' {font-family=a;}"},
        {"{ color: red } p { color: blue }", ""},
        {"@media screen { p { color: red } }", "media '@media screen' ()"},
        {"@keyframes spin { from { x: 1 } } b { y: 2 }", "keyframes @keyframes spin { from { x: 1 } } | rule 'b' {y=2;}"},
        {"   ", ""},
        // An unclosed block backtracks past the match limit: no block, and the sheet still comes back.
        {"}{aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", ""},
        {"a { x: 1 } b { y: 2 ", "rule 'a' {x=1;}"},
    };
    for (const auto& c : cases) {
        auto parser = rt::make<CSSParser>();
        Ref<Anon> sheet = parser->parse(c.css);
        ASSERT_TRUE(sheet) << c.css;
        EXPECT_EQ(describe(sheet), c.rules) << c.css;
        // These two hold for blank and unclosed sheets as well: input that yields no rule still
        // gives a complete sheet record with an empty error list.
        EXPECT_EQ(text(sheet->get("type")), "stylesheet");
        EXPECT_EQ(sheet->get("parsingErrors").asArray()->length(), 0);
    }
    auto parser = rt::make<CSSParser>();
    // Null is the one input here that gives no sheet at all; a blank string gives an empty one.
    EXPECT_EQ(parser->parse(nullptr), nullptr);
    parser->parse("@import a;@import b; p{}");
    EXPECT_EQ(parser->importStatements->toString().str(), "[@import a;,@import b;]");
}

// A rule's text with its middle left out: the hostile sheets' rules are long.
std::string ends(const std::string& s) { return s.size() <= 48 ? s : s.substr(0, 30) + "..." + s.substr(s.size() - 15); }

// Reserves the full length first, as the callers build strings of hundreds of thousands of
// characters.
std::string repeat(std::string_view piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// Sheets that send a backtracking search of the reader's patterns past any time limit are read in one
// pass, with the matches the patterns define.
TEST_F(CSSParserTest, HostileSheetsAreReadInOnePass) {
    struct Case {
        const char* name;
        std::string css;
        const char* rules;  // the rules described, the middle of each long one left out
    };
    // At this size a search that starts over at each character would need about n * n / 2, or five
    // billion, steps, whereas one pass needs a few hundred thousand.
    const size_t n = 100000;
    const Case cases[] = {
        // The first block is "{...{}", which has no selector and ends the reading.
        {"braces", repeat("{", n) + repeat("}", n), ""},
        {"an unclosed @media block", "@media" + repeat("{", n) + " p { x: 1 }", "media '@media' ()"},
        {"unclosed parentheses", "p{a:" + repeat("(", n) + "}", "rule 'p' {a=((((((((((((((((((...(((((((((((((;}"},
        // Each quote closes at the next one of its kind; an escaped one closes a string that the line
        // ends without closing.
        {"escaped quotes", "p{a:'" + repeat("\\'", n) + "\nb}", "rule 'p' {a='\\'\\'\\'\\'\\'\\'\\'\\'\\...'\\'\\'\\'\\'\\'\nb;}"},
        {"quotes of both kinds", "p{a:" + repeat("'\"", n) + "}", "rule 'p' {a='\"'\"'\"'\"'\"'\"'\"'\"'\"...\"'\"'\"'\"'\"'\"'\";}"},
        // "/*/*/" is a comment, which leaves every other "*".
        {"unclosed comments", repeat("/*", n) + "p{x:1}", "rule '************************...p' /*/*/ {x=1;}"},
        {"comments before no @media", repeat("/**/", n) + "p{x:1}", "rule 'p' /**/ {x=1;}"},
        {"imports without an end", repeat("@import x", n) + "\np{x:1}", "rule '@import x@import x@impor...ort x\np' {x=1;}"},
        // No "}}": no keyframes, and the block's one line has no ":".
        {"keyframes without an end", repeat("@a keyframes {", n) + "}", "rule '@a keyframes' {!=a keyfr...a keyframes {;}"},
        {"a name of one unit each", "p{" + repeat("a;", n) + "}", "rule 'p' {}"},
        {"white space", "p{" + repeat(" \n", n) + "x:1" + repeat("\t", n) + "}", "rule 'p' {x=1;}"},
    };
    for (const Case& c : cases) {
        auto parser = rt::make<CSSParser>();
        Ref<Anon> sheet = parser->parse(rt::String(c.css));
        ASSERT_TRUE(sheet) << c.name;
        std::string rules;
        // Shortening is done for each rule and not for the joined text, so the start and end of
        // every rule stay visible when a sheet yields several.
        for (const Dynamic& rule : sheet->get("rules").asArray()->items)
            rules += (rules.empty() ? "" : " | ") + ends(describeRule(rule));
        EXPECT_EQ(rules, c.rules) << c.name;
    }
}

// The reader's own matches are those of its patterns: with the fields rewritten by name to patterns of
// the same meaning, the regular expressions read every sheet the same; and the scanner walks the same
// declaration lines as getMatches with the declaration pattern.
TEST_F(CSSParserTest, ReadingMatchesThePatterns) {
    const char* sheets[] = {
        "h1 { font-size: 20px; color: #00ff00 }", "/* note */ em { font-style: italic }",
        "@import url(x.css); p { color: #123456 }", "q { content: ';' }", "h1,\r\n\n\nh2 { x: 1 }",
        "p { src: x;base64,AAAA }", "a { background: url(data:image/png;base64,AAAA) }", "p { ; : ; color }",
        "{ color: red } p { color: blue }", "@media screen { p { color: red } }",
        "@keyframes spin { from { x: 1 } } b { y: 2 }", "}{aaaaaaaaaaaaaaaaaaaa", "a { x: 1 } b { y: 2 ",
        "  /* a */ x /* b */ @MEDIA print { p { c: d } }  }  q { e: f }", "/* a */ @media x{} /* b */ @media y{}}",
        "@IMPORT a;\n@import b\n;@import c; p{}", "@x\nkeyframes a{}} @y KEYFRAMES b { c { d } }",
        "p { a: 'x;\\'y'; b: \"u}\\\"v\"; c: 'open\n; d: (e;f) }", "p { a[b]; c[D]; e[f] }", "p { *a: 1; ** ; #x: y }",
        "p { a: 'x\\'; b: 1\n}", "p{a:1}q{b:2}/**/r{c:3}", "@media a{b{c:d}}@media e{f{g:h}} i{j:k}",
    };
    // A non-capturing group around a pattern changes its text but neither its matches nor its
    // group numbers, so code that reads groups by index works as before. The import expression is
    // an object, not a string, and is replaced by a new one with the same pattern and flags.
    auto patterns = [](CSSParser& p) {
        p.keyframeRegex = rt::String("(?:" + p.keyframeRegex.str() + ")");
        p.combinedCSSRegex = rt::String("(?:" + p.combinedCSSRegex.str() + ")");
        p.commentRegex = rt::String("(?:" + p.commentRegex.str() + ")");
        p.importRegex = rt::make<rt::Regex>(p.importRegex->pattern(), "ig");
    };
    // A declaration line is a name followed by at least one unit of value. Quoted strings and
    // parentheses are tried before single characters, so the ";" in "(e;f)" does not end the line.
    // A bare "color" still matches, by backing up to "colo" and "r", but "a;" has nothing to spare
    // for the value and gives no line. Without the "i" flag, "[D]" is no name suffix and is read
    // as value text.
    auto declaration = rt::make<rt::Regex>(
        std::u16string_view(u"(\\*?[-#/\\*\\\\\\w]+(\\[[0-9a-z_-]+\\])?)+((?:'(?:\\\\'|.)*?'|\"(?:\\\\\"|.)*?\"|\\([^\\)]*?\\)|[^};])+)"),
        "g");
    for (const char* css : sheets) {
        auto own = rt::make<CSSParser>(), byName = rt::make<CSSParser>();
        patterns(*byName);
        EXPECT_EQ(describe(own->parse(css)), describe(byName->parse(css))) << css;
        EXPECT_EQ(own->importStatements->toString().str(), byName->importStatements->toString().str()) << css;
        EXPECT_EQ(own->stripComments(css).str(), byName->stripComments(css).str()) << css;
        // The declaration lines, as getMatches walks them with the pattern and with the scanner.
        const std::u16string block = std::u16string(css, css + std::strlen(css));
        // The whole sheet is walked here, braces and selectors included, which gives both walkers
        // more awkward text than a single block would. A null result means that nothing matched
        // and is treated below as an empty list.
        Ref<Array> lines = own->getMatches(*declaration, rt::String::fromUtf16(block));
        std::string expected;
        for (const Dynamic& line : lines ? lines->items : std::vector<Dynamic>{}) expected += "[" + text(line) + "]";
        std::string scanned;
        CSSScanner scanner(block);
        // A view into block, which therefore has to outlive the loop.
        std::u16string_view rest = block;
        while (std::optional<CSSScanner::Span> m = scanner.declaration(rest)) {
            // The span counts from the start of rest, not of block, so it must be cut out before
            // rest moves on.
            scanned += "[" + rt::String::fromUtf16(CSSScanner::trim(rest.substr(m->start, m->end - m->start))).str() + "]";
            // Trimming after each step copies what getMatches does between matches. A match is
            // never empty, so rest shrinks on every turn and the loop ends.
            rest = CSSScanner::trim(rest.substr(m->end));
        }
        EXPECT_EQ(scanned, expected) << css;
    }
}

TEST_F(CSSParserTest, GetMatchesWalksTheTrimmedRest) {
    auto parser = rt::make<CSSParser>();
    struct Case {
        const char16_t* pattern;
        const char* text;
        int32_t group;
        const char* found;
    };
    // With group 0 the whole match is collected. For " a1  b  c3 " the walk finds "a1", "b" and
    // "c3", and group 2 of the same matches is "1", nothing and "3". Finding no match gives null
    // rather than an empty array.
    const Case cases[] = {
        {u"(\\w)(\\d)?", " a1  b  c3 ", 0, "[a1,b,c3]"},
        {u"(\\w)(\\d)?", " a1  b  c3 ", 2, "[1,,3]"},   // a group that took no part adds ""
        {u"(\\w)", "ab", 7, "[,]"},                      // so does a group the pattern lacks
        {u"x*", "abc", 0, "[]"},                         // an empty match is taken once
        {u"z", "abc", 0, "null"},
    };
    for (const auto& c : cases) {
        auto re = rt::make<rt::Regex>(std::u16string_view(c.pattern), "g");
        Ref<Array> found = parser->getMatches(*re, c.text, c.group);
        EXPECT_EQ(found ? found->toString().str() : "null", c.found) << c.text << " " << c.group;
    }
    EXPECT_EQ(parser->stripComments("a/* x */b/**/c").str(), "abc");
}

// Builds a record in the layout of the editing operations: "selector" and "rules" with "directive"
// and "value", where parsed sheets have "selectors" and "declarations" with "property" and
// "value".
Ref<Anon> rule(const char* selector, std::initializer_list<std::pair<const char*, const char*>> decls,
               const char* type = "rule") {
    auto rules = rt::make<Array>();
    for (auto& [d, v] : decls) {
        auto e = rt::make<Anon>();
        e->set("directive", d);
        e->set("value", v);
        rules->push(e);
    }
    auto r = rt::make<Anon>();
    r->set("selector", selector);
    r->set("type", type);
    r->set("rules", rules);
    return r;
}
// A trailing "-" marks an entry whose type is "DELETED". An entry without a type reads as "<null>"
// and so counts as present.
std::string rulesOf(const Dynamic& rec) {
    std::string out;
    for (const Dynamic& e : rec.asAnon()->get("rules").asArray()->items) {
        Anon& a = *e.asAnon();
        out += text(a.get("directive")) + "=" + text(a.get("value")) + (text(a.get("type")) == "DELETED" ? "-" : "") + ";";
    }
    return out;
}

TEST_F(CSSParserTest, EditingOperationsMergeRecordsBySelector) {
    auto parser = rt::make<CSSParser>();
    auto list = rt::make<Array>();
    list->push(rule("p", {{"color", "red"}, {"margin", "1"}}));
    list->push(rule("em", {{"x", "1"}}));
    list->push(rule("p", {{"color", "blue"}, {"pad", "2"}}));

    // Later records of a selector merge into the first, which alone comes back.
    Ref<Array> ps = parser->findBySelector(list, "p");
    ASSERT_EQ(ps->length(), 1);
    // The second "p" record overrides color in place and adds pad at the end, while margin is kept
    // from the first.
    EXPECT_EQ(rulesOf(ps->get(0)), "color=blue;margin=1;pad=2;");
    // With the third argument true, part of a selector is enough: "e" finds "em".
    EXPECT_EQ(parser->findBySelector(list, "e", true)->length(), 1);
    // The result is a list without the "p" records, here just "em". The list passed in keeps its
    // records, which is why compress can still find both "p" and "em" in it.
    EXPECT_EQ(parser->deleteBySelector(list, "p")->length(), 1);
    EXPECT_EQ(parser->compress(list)->length(), 2);

    // An entry marked this way asks the merge to remove the directive of the same name from the
    // record with that selector.
    auto deleted = rule("em", {{"x", ""}});
    deleted->get("rules").asArray()->get(0).asAnon()->set("type", "DELETED");
    auto adds = rt::make<Array>(std::vector<Dynamic>{deleted, rule("b", {{"w", "bold"}})});
    parser->intelligentMerge(list, adds);
    // Three records were still in the list. The "em" addition went into the existing one, and "b",
    // a new selector, was appended as the fourth.
    ASSERT_EQ(list->length(), 4);
    EXPECT_EQ(rulesOf(list->get(1)), "");  // the deleted entry compacted away
    EXPECT_EQ(text(list->get(3).asAnon()->get("selector")), "b");

    Ref<Anon> d = parser->diff(rule("p", {{"color", "red"}, {"top", "1"}}), rule("p", {{"color", "red"}, {"left", "2"}}));
    ASSERT_TRUE(d);
    // The first record is the wanted state: color is equal in both and left out, top is missing
    // from the second and kept, and left exists just in the second and is marked deleted. No
    // difference at all, or two different selectors, gives null.
    EXPECT_EQ(rulesOf(Dynamic(d)), "top=1;left=2-;");
    EXPECT_EQ(parser->diff(rule("p", {{"a", "1"}}), rule("p", {{"a", "1"}})), nullptr);
    EXPECT_EQ(parser->diff(rule("p", {}), rule("q", {})), nullptr);

    // Null lists and records without "rules" read as empty.
    EXPECT_EQ(parser->compactRules(nullptr)->length(), 0);
    EXPECT_TRUE(parser->findCorrespondingRule(nullptr, "x").isNull());
    auto bare = rt::make<Anon>();
    bare->set("selector", "q");
    auto one = rt::make<Array>(std::vector<Dynamic>{bare});
    // The push finds the record by its selector and creates the missing "rules" list on it. The
    // record is shared with the array, so bare itself shows the change.
    parser->intelligentCSSPush(one, rule("q", {{"k", "v"}}));
    EXPECT_EQ(rulesOf(Dynamic(bare)), "k=v;");
    auto imports = rt::make<Array>();
    parser->parse("@import u;");
    // The parser has seen both sheets, but getImports reports what is in the list it is given, so
    // "@import u;" does not appear.
    imports->push(parser->parse("@import w;")->get("rules").asArray()->get(0));
    EXPECT_EQ(parser->getImports(imports)->toString().str(), "[@import w;]");
}

TEST_F(CSSParserTest, RegisteredByName) {
    // The constructor is called with a single null argument, and the fields must still start out
    // with their default patterns, as the last check shows.
    const Dynamic none[] = {Dynamic()};
    Dynamic parser(rt::Type::createInstance("kite.text._internal.CSSParser", none));
    const Dynamic css[] = {Dynamic("b { c: d }")};
    Dynamic sheet = rt::Reflect::callMethod(rt::Reflect::field(parser, "parse"), css);
    EXPECT_EQ(describe(Ref<Anon>(sheet.asAnon())), "rule 'b' {c=d;}");
    EXPECT_EQ(text(rt::Reflect::field(parser, "commentRegex")), "(\\/\\*[\\s\\S]*?\\*\\/)");
}

}  // namespace
}  // namespace kite::text::_internal
