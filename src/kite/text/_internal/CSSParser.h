#pragma once
// Reads CSS text into plain records (rt::Anon maps, rt::Array lists) with regular expressions, without a
// tokenizer; the style sheet reads the selectors and declarations of its result. It also offers editing
// operations over lists of rule records keyed "selector", "type", "rules" (declarations keyed "directive"
// and "value") and "subStyles". A missing or null list reads as empty everywhere.
//
// The patterns are those of the fields below, with PCRE2's meaning. While a field holds the text the
// constructor gave it, and for the patterns that are no fields, the matches are found by hand
// (CSSScanner), in time linear in the text, whatever the text; a field rewritten by name is searched as
// a regular expression under the regex limits, where a search that hits one counts as not matching.
#include <optional>
#include <string>
#include <vector>

#include "runtime/Anon.h"
#include "runtime/Array.h"
#include "runtime/Regex.h"

namespace kite::text::_internal {

class CSSParser : public rt::Object {
public:
    // The style sheet passes {silent: true}; the reader neither stores nor reads it.
    explicit CSSParser(const rt::Dynamic& options = nullptr);

    rt::String source;
    rt::Dynamic options;
    rt::Ref<rt::Array> importStatements;
    rt::Ref<rt::Array> keyframeStatements;
    rt::Ref<rt::Regex> cssRegex;
    // Pattern texts, compiled with the options each operation names when it needs them.
    rt::String mediaQueryRegex;
    rt::String keyframeRegex;
    rt::String combinedCSSRegex;
    rt::String commentRegex;
    rt::Ref<rt::Regex> importRegex;

    // The style-sheet record of `css`: {type: "stylesheet", rules, parsingErrors}; null for null text.
    rt::Ref<rt::Anon> parse(const rt::String& css);
    // The declaration records of one declaration block.
    rt::Ref<rt::Array> parseRules(const rt::String& rules);
    // While `re` matches, the given group of the match, trimmed, is taken, and the text becomes the
    // trimmed rest after the match; an empty match is taken once and ends the walk. A group that took
    // no part gives "". Null when nothing matched.
    rt::Ref<rt::Array> getMatches(rt::Regex& re, const rt::String& text, int32_t group = 0);
    rt::String stripComments(const rt::String& text);

    rt::Ref<rt::Array> getImports(const rt::Ref<rt::Array>& list);
    rt::Ref<rt::Array> compactRules(const rt::Ref<rt::Array>& list);
    rt::Dynamic findCorrespondingRule(const rt::Ref<rt::Array>& rules, const rt::Dynamic& directive,
                                      const rt::Dynamic& value = nullptr);
    rt::Ref<rt::Array> findBySelector(const rt::Ref<rt::Array>& list, const rt::String& selector, bool contain = false);
    rt::Ref<rt::Array> deleteBySelector(const rt::Ref<rt::Array>& list, const rt::String& selector);
    rt::Ref<rt::Array> compress(const rt::Ref<rt::Array>& list);
    void intelligentCSSPush(const rt::Ref<rt::Array>& list, const rt::Ref<rt::Anon>& record, bool reverse = false);
    void intelligentMerge(const rt::Ref<rt::Array>& list, const rt::Ref<rt::Array>& records, bool reverse = false);
    rt::Ref<rt::Anon> diff(const rt::Ref<rt::Anon>& a, const rt::Ref<rt::Anon>& b);

    static void registerClass();

private:
    rt::Ref<rt::Anon> parseText(std::u16string text);
    rt::Ref<rt::Array> parseRuleText(std::u16string_view block);
    // getMatches over a search that gives the whole match and the part taken from it.
    template <class Find>
    static std::optional<std::vector<std::u16string>> walk(std::u16string_view text, Find&& find);
    static std::optional<std::vector<std::u16string>> matches(rt::Regex& re, std::u16string_view text, size_t group);
    template <class Search>
    static std::optional<std::vector<std::u16string>> scan(std::u16string_view text, Search&& search);

    // The import pattern the constructor set, to tell it from one set by name.
    rt::Ref<rt::Regex> ownImportRegex_;
};

}  // namespace kite::text::_internal
