/*
 * Turns style sheet text into a tree of records and offers operations on lists of such records.
 * parseText trims the text, cuts out imports and then keyframes, splits what remains into blocks,
 * and splits each block into a selector and its declarations. At each of these steps a pattern
 * that is still the constructor's own is served by CSSScanner, and a replaced one by the regular
 * expression engine. The list operations match records by "selector" and their entries by
 * "directive" and "value"; an entry is removed by marking its type "DELETED" and dropping it later
 * in compactRules. Records are shared by reference between lists, so a merge is visible through
 * each list that holds the record.
 */
#include "kite/text/_internal/CSSParser.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "kite/text/_internal/CSSScanner.h"
#include "runtime/ClassBuilder.h"

namespace kite::text::_internal {

namespace {

using rt::Anon;
using rt::Array;
using rt::Dynamic;
using rt::Ref;
using rt::Regex;
using rt::String;

std::u16string_view trimView(std::u16string_view s) { return CSSScanner::trim(s); }
// Makes its own copy, so a string may be assigned the trimmed form of itself.
std::u16string trim(std::u16string_view s) { return std::u16string(trimView(s)); }
String str(std::u16string_view s) { return String::fromUtf16(s); }

// Patterns compiled once per text and options; forgotten at the registry's reset. A pattern text that
// does not compile (a field rewritten by name) gives null, which reads as no match.
std::unordered_map<std::u16string, Ref<Regex>>& patternCache() {
    static std::unordered_map<std::u16string, Ref<Regex>> cache;
    return cache;
}
Ref<Regex> pattern(std::u16string_view text, std::string_view options) {
    // The options come first and a slash ends them, which keeps options and text from running
    // together. "ig" and "gi" make separate entries for the same text.
    std::u16string key(options.begin(), options.end());
    key += u'/';
    key += text;
    auto& cache = patternCache();
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    // A null result is cached too, so a text that does not compile is tried once and not at each
    // call. Callers with the same text and options share one Regex object.
    Ref<Regex> re = Regex::tryCreate(text, options);
    cache.emplace(std::move(key), re);
    return re;
}
Ref<Regex> pattern(const String& text, std::string_view options) { return pattern(text.toUtf16(), options); }

Ref<Anon> record(std::initializer_list<std::pair<const char*, Dynamic>> fields) {
    auto r = rt::make<Anon>();
    r->reserve(fields.size());
    for (auto& [name, value] : fields) r->set(name, value);
    return r;
}

// The items of a list, or none for a null list or a value that is not one.
const std::vector<Dynamic>& itemsOf(const Dynamic& list) {
    static const std::vector<Dynamic> none;
    // The result refers to the array's own storage, so the list must stay alive and must not grow
    // while it is read. Callers that push during the loop copy the items first.
    Array* a = list.asArray();
    return a ? a->items : none;
}
Dynamic field(const Dynamic& rec, std::string_view name) {
    Anon* a = rec.asAnon();
    // A value that is no record reads as null, so the callers can compare fields without checking
    // the type first.
    return a ? a->get(name) : Dynamic();
}
bool typeIs(const Dynamic& rec, std::string_view type) { return field(rec, "type") == Dynamic(String(type)); }

// The record's "rules" list, created on it when it holds none.
Array& rulesOf(Anon& rec) {
    if (Array* a = rec.get("rules").asArray()) return *a;
    auto a = rt::make<Array>();
    // The list is stored on the record before the reference is returned; the record then keeps it
    // alive once the local Ref is gone.
    rec.set("rules", a);
    return *a;
}

// The pattern texts the constructor sets. While a field still holds its own, parse finds its matches with
// the hand-written scanner, which costs time linear in the text; a field rewritten by name is searched
// as the regular expression it then holds.
constexpr char16_t kKeyframePattern[] = u"((@.*?keyframes [\\s\\S]*?){([\\s\\S]*?}\\s*?)})";
// The first alternative takes a media block, with a comment allowed before it, and ends at two
// closing braces with only white space between them. The second takes any other block.
constexpr char16_t kCombinedPattern[] =
    u"((\\s*?(?:\\/\\*[\\s\\S]*?\\*\\/)?\\s*?@media[\\s\\S]*?){([\\s\\S]*?)}\\s*?})|(([\\s\\S]*?){([\\s\\S]*?)*?})";
constexpr char16_t kCommentPattern[] = u"(\\/\\*[\\s\\S]*?\\*\\/)";

// Compares the text itself, so a field rewritten with the identical pattern still counts as the
// parser's own.
bool holds(const String& field, std::u16string_view text) { return !field.isNull() && field.toUtf16() == text; }

// The text without the spans, each span's text handed to `each` first, in order.
std::u16string cut(std::u16string_view text, const std::vector<CSSScanner::Span>& spans,
                   const std::function<void(std::u16string_view)>& each) {
    std::u16string out;
    size_t copied = 0;
    for (const CSSScanner::Span& s : spans) {
        each(text.substr(s.start, s.end - s.start));
        out.append(text.substr(copied, s.start - copied));
        copied = s.end;
    }
    out.append(text.substr(copied));
    return out;
}

// The text searched for must not be empty, or the search would find the same place forever.
// Replaced text is not searched again.
std::u16string replaceAll(std::u16string_view text, std::u16string_view from, std::u16string_view to) {
    std::u16string out;
    size_t copied = 0;
    for (size_t at = text.find(from); at != std::u16string_view::npos; at = text.find(from, at + from.size())) {
        out.append(text.substr(copied, at - copied)).append(to);
        copied = at + from.size();
    }
    return out.append(text.substr(copied));
}

}  // namespace

// The argument is ignored. ownImportRegex_ keeps a second reference to the import pattern, by
// which parseText can tell whether importRegex was replaced. It must be declared after importRegex
// in the class, since members are initialised in declaration order.
CSSParser::CSSParser(const Dynamic&)
    : importStatements(rt::make<Array>()),
      keyframeStatements(rt::make<Array>()),
      cssRegex(pattern(u"([\\s\\S]*?){([\\s\\S]*?)*}", "ig")),
      mediaQueryRegex("((@media [\\s\\S]*?){([\\s\\S]*?}\\s*?)})"),
      keyframeRegex(String::fromUtf16(kKeyframePattern)),
      combinedCSSRegex(String::fromUtf16(kCombinedPattern)),
      commentRegex(String::fromUtf16(kCommentPattern)),
      importRegex(pattern(u"@import .*?;", "ig")),
      ownImportRegex_(importRegex) {}

// Repeats a search on the text left after each match and collects the part taken from each,
// trimmed. The spans that find returns count from the start of the view it was given, not of the
// whole text. A match drops everything up to its end, including text skipped before it.
template <class Find>
std::optional<std::vector<std::u16string>> CSSParser::walk(std::u16string_view text, Find&& find) {
    std::vector<std::u16string> out;
    bool any = false;
    // The rest is a view into the text: each step searches it as a subject of its own, with no copy.
    for (std::optional<std::pair<Regex::Span, Regex::Span>> m; (m = find(text));) {
        any = true;
        const auto& [whole, taken] = *m;
        // A part that took no place in the match still adds an empty string, so the list has one
        // item per match.
        out.push_back(taken.set() ? trim(text.substr(taken.start, taken.end - taken.start)) : std::u16string());
        if (whole.start == whole.end) break;  // the same empty match would come back forever
        text = trimView(text.substr(whole.end));
    }
    // No match at all is told apart from a list of empty strings; getMatches passes this on as
    // null, and parseText then skips its block loop.
    if (!any) return std::nullopt;
    return out;
}

std::optional<std::vector<std::u16string>> CSSParser::matches(Regex& re, std::u16string_view text, size_t group) {
    std::vector<Regex::Span> spans;
    return walk(text, [&](std::u16string_view subject) -> std::optional<std::pair<Regex::Span, Regex::Span>> {
        if (!re.search(subject, 0, spans)) return std::nullopt;
        // A group the pattern does not have gives an unset span, which walk turns into an empty
        // string instead of reading past the vector.
        return std::pair{spans[0], group < spans.size() ? spans[group] : Regex::Span{}};
    });
}

// The walk of a scanner's search, whose match is the part taken.
template <class Search>
std::optional<std::vector<std::u16string>> CSSParser::scan(std::u16string_view text, Search&& search) {
    return walk(text, [&](std::u16string_view subject) -> std::optional<std::pair<Regex::Span, Regex::Span>> {
        std::optional<CSSScanner::Span> m = search(subject);
        if (!m) return std::nullopt;
        const Regex::Span span{m->start, m->end};
        return std::pair{span, span};
    });
}

// The group picks which part of each match is returned, 0 being the whole match. The result is
// null, not an empty list, when nothing matches.
Ref<Array> CSSParser::getMatches(Regex& re, const String& text, int32_t group) {
    auto found = matches(re, text.toUtf16(), group < 0 ? Regex::npos : static_cast<size_t>(group));
    if (!found) return nullptr;
    auto list = rt::make<Array>();
    list->items.reserve(found->size());
    for (auto& m : *found) list->push(str(m));
    return list;
}

Ref<Anon> CSSParser::parse(const String& css) {
    if (css.isNull()) return nullptr;
    return parseText(css.toUtf16());
}

// Imports and keyframes must go before the blocks are split: an import left in place would become
// part of the next selector, and a keyframes block would be split as ordinary rules. Their records
// therefore come first in the result, wherever they stood in the text.
Ref<Anon> CSSParser::parseText(std::u16string text) {
    text = trim(text);  // "^\s+|\s+$", every match removed
    auto rules = rt::make<Array>();
    auto importFound = [&](std::u16string_view found) {
        String statement = str(found);
        // The statement goes to two places: the parser's own list, which keeps growing over later
        // calls, and the records of this result.
        importStatements->push(statement);
        rules->push(record({{"selector", "@imports"}, {"type", "imports"}, {"styles", statement}}));
    };
    // This compares the objects, not their pattern texts, so assigning another Regex with the same
    // pattern leaves the scanner path. A null importRegex skips the step and leaves the imports in
    // the text.
    if (importRegex && importRegex == ownImportRegex_) {
        text = cut(text, CSSScanner::imports(text), importFound);
    } else if (importRegex) {
        // The callback reports the match and returns an empty text in its place, which does the
        // same as cut on the scanner path.
        text = importRegex->map(text, [&](Regex& re) {
            importFound(re.matched(0));
            return std::u16string();
        });
    }
    auto keyframesFound = [&](std::u16string_view found) {
        rules->push(record({{"selectors", "@keyframes"}, {"type", "keyframes"}, {"styles", str(found)}}));
    };
    if (holds(keyframeRegex, kKeyframePattern)) {
        text = cut(text, CSSScanner::keyframes(text), keyframesFound);
    } else if (Ref<Regex> keyframes = pattern(keyframeRegex, "gi")) {
        text = keyframes->map(text, [&](Regex& re) {
            keyframesFound(re.matched(0));
            return std::u16string();
        });
    }
    std::optional<std::vector<std::u16string>> blocks;
    if (holds(combinedCSSRegex, kCombinedPattern)) {
        // The scanner is built over the same text that walk hands out views of, so the text must
        // not change until the scan is over.
        CSSScanner scanner(text);
        blocks = scan(text, [&](std::u16string_view subject) { return scanner.block(subject); });
    } else if (Ref<Regex> combined = pattern(combinedCSSRegex, "gi")) {
        blocks = matches(*combined, text, 0);
    }
    // Without blocks the result is still a style sheet, holding the imports and keyframes found
    // above.
    if (!blocks) return record({{"type", "stylesheet"}, {"rules", rules}, {"parsingErrors", rt::make<Array>()}});
    const bool ownComments = holds(commentRegex, kCommentPattern);
    Ref<Regex> comments = ownComments ? nullptr : pattern(commentRegex, "gi");
    for (const std::u16string& block : *blocks) {
        // "^([^{]+)": a block that begins with "{" ends the reading.
        const size_t selectorEnd = std::min(block.find(u'{'), block.size());
        // A block without "{" has its whole length as selectorEnd, so it is all selector and the
        // rest is empty. An empty block gives 0 and ends the loop as well.
        if (selectorEnd == 0) break;
        std::u16string rest = block.substr(selectorEnd);
        // Line ends are unified first so that the collapsing step below sees plain line feeds:
        // "a,\r\n\r\nb" becomes "a,\n\nb" here and "a,\nb" there.
        std::u16string selector = trim(replaceAll(std::u16string_view(block).substr(0, selectorEnd), u"\r\n", u"\n"));
        std::optional<std::vector<std::u16string>> found;
        if (ownComments) {
            std::vector<CSSScanner::Span> spans = CSSScanner::comments(selector);
            if (!spans.empty()) {
                found.emplace();
                // The callback copies each comment out of the selector while cut builds a new
                // string; the selector is overwritten only after that.
                selector = trim(cut(selector, spans, [&](std::u16string_view c) { found->emplace_back(c); }));
            }
        } else if (comments) {
            found = matches(*comments, selector, 0);
            if (found && !found->empty()) selector = trim(comments->replace(selector, u""));
        }
        // "\n+" once: the first run of line feeds becomes one.
        if (size_t feed = selector.find(u'\n'); feed != std::u16string::npos)
            selector.erase(feed + 1, selector.find_first_not_of(u'\n', feed) - feed - 1);
        Ref<Anon> rule;
        // The test comes after the comments are taken out, so with the parser's own comment
        // pattern an "@media" inside a comment does not make a media rule.
        if (selector.find(u"@media") != std::u16string::npos) {
            rule = record({{"selectors", str(selector)}, {"type", "media"}, {"subStyles", parseText(rest + u"\n}")}});
        } else {
            rule = record({{"selectors", str(selector)},
                           {"type", selector == u"@font-face" ? "font-face" : "rule"},
                           {"declarations", parseRuleText(rest)}});
        }
        // Only the first comment of the selector is kept on the record.
        if (found && !found->empty()) rule->set("comments", str(found->front()));
        rules->push(rule);
    }
    return record({{"type", "stylesheet"}, {"rules", rules}, {"parsingErrors", rt::make<Array>()}});
}

Ref<Array> CSSParser::parseRules(const String& rules) { return parseRuleText(rules.toUtf16()); }

// Returns an empty list, not null, when the block has no declaration. "{color:red;width:1px}"
// gives color with red and width with 1px; the opening brace is skipped because no property name
// can start with it.
Ref<Array> CSSParser::parseRuleText(std::u16string_view block) {
    auto list = rt::make<Array>();
    // A line ends before the first ";" or "}" outside quotes and parentheses:
    // "(\*?[-#/\*\\\w]+(\[[0-9a-z_-]+\])?)+((?:'(?:\\'|.)*?'|"(?:\\"|.)*?"|\([^\)]*?\)|[^};])+)", searched by
    // the scanner.
    CSSScanner scanner(block);
    auto lines = scan(block, [&](std::u16string_view subject) { return scanner.declaration(subject); });
    if (!lines) return list;
    for (const std::u16string& raw : *lines) {
        std::u16string line = trim(replaceAll(raw, u"\r\n", u"\n"));
        size_t colon = line.find(u':');
        if (colon == std::u16string::npos) {
            // Such a line is dropped when no declaration comes before it.
            if (line.starts_with(u"base64,")) {
                // The rest of a data address that a ";" cut off: it continues the previous declaration.
                if (Anon* previous = list->items.empty() ? nullptr : list->items.back().asAnon())
                    previous->set("value", String::concat({previous->get("value").toString().view(), str(line).view()}));
            } else if (!line.empty()) {
                // Text without a colon is kept as a value with an empty property and marked, so
                // that a caller can still find it.
                list->push(record({{"type", "declaration"}, {"property", ""}, {"value", str(line)}, {"defective", true}}));
            }
            continue;
        }
        // Only the first two pieces between colons count: "a:b" gives "a".
        size_t next = line.find(u':', colon + 1);
        std::u16string property = trim(std::u16string_view(line).substr(0, colon));
        // In "p:a:b" the colons are at 1 and 3, so the length is 3 - 1 - 1 = 1 and the value is
        // "a". Without a second colon the length is npos and the value runs to the end of the
        // line.
        std::u16string value = trim(std::u16string_view(line).substr(colon + 1, next == std::u16string::npos ? next : next - colon - 1));
        // A line with a colon but nothing on one side of it is dropped without a defective mark.
        if (property.empty() || value.empty()) continue;
        list->push(record({{"type", "declaration"}, {"property", str(property)}, {"value", str(value)}}));
    }
    return list;
}

String CSSParser::stripComments(const String& text) {
    if (text.isNull()) return text;
    if (holds(commentRegex, kCommentPattern)) {
        std::u16string units = text.toUtf16();
        return str(cut(units, CSSScanner::comments(units), [](std::u16string_view) {}));
    }
    Ref<Regex> comments = pattern(commentRegex, "ig");
    if (!comments) return text;
    return str(comments->replace(text.toUtf16(), u""));
}

// Reads the import records of a parsed list, not the parser's importStatements, and returns their
// statement texts in list order.
Ref<Array> CSSParser::getImports(const Ref<Array>& list) {
    auto out = rt::make<Array>();
    for (const Dynamic& rec : itemsOf(list))
        if (typeIs(rec, "imports")) out->push(field(rec, "styles"));
    return out;
}

// Builds a new list and leaves the given one as it is; the kept entries are shared, not copied.
Ref<Array> CSSParser::compactRules(const Ref<Array>& list) {
    auto out = rt::make<Array>();
    for (const Dynamic& rec : itemsOf(list))
        if (!typeIs(rec, "DELETED")) out->push(rec);
    return out;
}

// An entry with both the directive and the value wins; failing that, the last one with the
// directive is returned, as later declarations override earlier ones. With color red and then
// color blue in the list, asking for color red gives the first and color green gives the second.
// The result is null when the directive does not occur.
Dynamic CSSParser::findCorrespondingRule(const Ref<Array>& rules, const Dynamic& directive, const Dynamic& value) {
    Dynamic last;
    for (const Dynamic& rec : itemsOf(rules)) {
        if (!(field(rec, "directive") == directive)) continue;
        if (field(rec, "value") == value) return rec;
        last = rec;
    }
    return last;
}

// With contain, a record matches when its selector holds the text anywhere, so ".a" also finds
// ".ab", and null matches nothing. Without it the selectors must be equal, and a null selector
// finds the records that have none.
Ref<Array> CSSParser::findBySelector(const Ref<Array>& list, const String& selector, bool contain) {
    auto found = rt::make<Array>();
    for (const Dynamic& rec : itemsOf(list)) {
        String s = field(rec, "selector").asString();
        bool hit = contain ? (!s.isNull() && !selector.isNull() && s.view().find(selector.view()) != std::string_view::npos)
                           : field(rec, "selector") == Dynamic(selector);
        if (hit) found->push(rec);
    }
    // Import records are separate statements under one selector, so they are returned side by side
    // and not merged.
    if (selector == "@imports" || found->length() <= 1) return found;
    // Later records of the selector merge into the first, which alone is returned.
    Dynamic first = found->items.front();
    // The first record is shared with the given list, so the merge below changes the record the
    // caller holds.
    auto merged = rt::make<Array>(std::vector<Dynamic>{first});
    std::vector<Dynamic> each = found->items;
    for (const Dynamic& rec : each)
        if (Anon* a = rec.asAnon()) intelligentCSSPush(merged, Ref<Anon>(a));
    return rt::make<Array>(std::vector<Dynamic>{first});
}

Ref<Array> CSSParser::deleteBySelector(const Ref<Array>& list, const String& selector) {
    auto out = rt::make<Array>();
    for (const Dynamic& rec : itemsOf(list))
        if (!(field(rec, "selector") == Dynamic(selector))) out->push(rec);
    return out;
}

// Keeps each selector once, at the place where it first occurs, and lets findBySelector merge the
// rest into it: records for a, b and a come out as a and b.
Ref<Array> CSSParser::compress(const Ref<Array>& list) {
    auto out = rt::make<Array>();
    std::unordered_set<std::string> handled;
    std::vector<Dynamic> each = itemsOf(list);
    for (const Dynamic& rec : each) {
        Dynamic sel = field(rec, "selector");
        // A null selector is a key of its own, apart from the text "null".
        std::string key = sel.isNull() ? std::string(1, '\0') : "s" + sel.toString().str();
        // insert reports false for a selector already handled, whose records were merged at its
        // first occurrence.
        if (!handled.insert(key).second) continue;
        Ref<Array> found = findBySelector(list, sel.asString());  // held: the loop reads its items
        for (const Dynamic& r : found->items) out->push(r);
    }
    return out;
}

// Merges the record into the first one in the list with the same selector, counted from the end
// when reverse is set, or appends it when there is none. A null list or record changes nothing.
void CSSParser::intelligentCSSPush(const Ref<Array>& list, const Ref<Anon>& rec, bool reverse) {
    if (!list || !rec) return;
    Dynamic selector = rec->get("selector");
    Anon* found = nullptr;
    const auto& items = list->items;
    for (size_t k = 0; k < items.size() && !found; ++k) {
        // With three items and reverse set, k = 0, 1, 2 reads the items 2, 1, 0.
        const Dynamic& candidate = items[reverse ? items.size() - 1 - k : k];
        if (candidate.asAnon() && field(candidate, "selector") == selector) found = candidate.asAnon();
    }
    if (!found) {
        list->push(rec);
        return;
    }
    Ref<Anon> keep(found);  // the list may drop it while its rules change
    // Nested styles of a media record are joined end to end without merging equal selectors. The
    // joined list is a new one, so neither of the two old lists grows.
    if (typeIs(Dynamic(rec), "media")) {
        std::vector<Dynamic> subs = itemsOf(found->get("subStyles"));
        for (const Dynamic& s : itemsOf(rec->get("subStyles"))) subs.push_back(s);
        found->set("subStyles", rt::make<Array>(std::move(subs)));
        return;
    }
    // A copy of the entries: the found record may share its list with the pushed one.
    std::vector<Dynamic> entries = itemsOf(rec->get("rules"));
    // An entry pushed in one round can be matched in the next: color red and then color blue,
    // merged into a record without rules, leave one entry, whose value is blue.
    for (const Dynamic& entry : entries) {
        Array& rules = rulesOf(*found);
        Dynamic match = findCorrespondingRule(Ref<Array>(&rules), field(entry, "directive"));
        if (Anon* m = match.asAnon()) {
            // The entry is only marked, not erased; intelligentMerge removes marked entries once
            // all records are in.
            if (typeIs(entry, "DELETED")) m->set("type", "DELETED");
            else m->set("value", field(entry, "value"));
        } else {
            rules.push(entry);
        }
    }
}

void CSSParser::intelligentMerge(const Ref<Array>& list, const Ref<Array>& records, bool reverse) {
    if (!list) return;
    // Copied because records may be the same list as the target, which can grow during the loop.
    std::vector<Dynamic> each = itemsOf(records);
    for (const Dynamic& rec : each)
        if (Anon* a = rec.asAnon()) intelligentCSSPush(list, Ref<Anon>(a), reverse);
    for (size_t i = 0; i < list->items.size(); ++i) {
        Dynamic rec = list->items[i];
        Anon* a = rec.asAnon();
        // Media and keyframes records keep their content under other names than "rules", so there
        // is nothing to compact.
        if (!a || typeIs(rec, "media") || typeIs(rec, "keyframes")) continue;
        // A record without a rules list gets an empty one here.
        a->set("rules", compactRules(Ref<Array>(a->get("rules").asArray())));
    }
}

// Collects what turns b into a: the entries of a that b lacks or holds with another value, and the
// entries whose directive only b has, marked "DELETED". From a with color red and b with color
// blue and width 1px come color red and a deleted width. The result is null when the selectors
// differ, when either record is null or a media record, or when nothing differs.
Ref<Anon> CSSParser::diff(const Ref<Anon>& a, const Ref<Anon>& b) {
    if (!a || !b || !(a->get("selector") == b->get("selector"))) return nullptr;
    if (typeIs(Dynamic(a), "media") || typeIs(Dynamic(b), "media")) return nullptr;
    Ref<Array> aRules(a->get("rules").asArray());
    Ref<Array> bRules(b->get("rules").asArray());
    auto changed = rt::make<Array>();
    for (const Dynamic& entry : itemsOf(Dynamic(aRules))) {
        // The value is passed so that a directive b declares more than once is compared with the
        // equal entry, if there is one, and not just with the last.
        Dynamic other = findCorrespondingRule(bRules, field(entry, "directive"), field(entry, "value"));
        if (other.isNull() || !(field(other, "value") == field(entry, "value"))) changed->push(entry);
    }
    for (const Dynamic& entry : itemsOf(Dynamic(bRules))) {
        if (!findCorrespondingRule(aRules, field(entry, "directive")).isNull()) continue;
        if (Anon* e = entry.asAnon()) e->set("type", "DELETED");
        changed->push(entry);
    }
    if (changed->length() == 0) return nullptr;
    return record({{"selector", a->get("selector")}, {"rules", changed}});
}

void CSSParser::registerClass() {
    // The reset empties only the cache; a parser that already holds a compiled pattern keeps it
    // alive through its own Ref.
    rt::Registry::addResetHook([] { patternCache().clear(); });
    rt::ClassBuilder<CSSParser>("kite.text._internal.CSSParser")
        .constructor<Dynamic>()
        .field("source", &CSSParser::source)
        .field("options", &CSSParser::options)
        .field("importStatements", &CSSParser::importStatements)
        .field("keyframeStatements", &CSSParser::keyframeStatements)
        .field("cssRegex", &CSSParser::cssRegex)
        .field("mediaQueryRegex", &CSSParser::mediaQueryRegex)
        .field("keyframeRegex", &CSSParser::keyframeRegex)
        .field("combinedCSSRegex", &CSSParser::combinedCSSRegex)
        .field("commentRegex", &CSSParser::commentRegex)
        .field("importRegex", &CSSParser::importRegex)
        .method("parse", &CSSParser::parse)
        .method("parseRules", &CSSParser::parseRules)
        .method("getMatches", &CSSParser::getMatches, rt::defaults(0))
        .method("stripComments", &CSSParser::stripComments)
        .method("getImports", &CSSParser::getImports)
        .method("compactRules", &CSSParser::compactRules)
        .method("findCorrespondingRule", &CSSParser::findCorrespondingRule, rt::defaults(Dynamic()))
        .method("findBySelector", &CSSParser::findBySelector, rt::defaults(false))
        .method("deleteBySelector", &CSSParser::deleteBySelector)
        .method("compress", &CSSParser::compress)
        .method("intelligentCSSPush", &CSSParser::intelligentCSSPush, rt::defaults(false))
        .method("intelligentMerge", &CSSParser::intelligentMerge, rt::defaults(false))
        .method("diff", &CSSParser::diff);
}

}  // namespace kite::text::_internal
