#pragma once
// The matches of the CSS reader's own patterns, found by hand in time linear in the text. Each scan gives
// exactly the match that PCRE2 gives for the pattern it names (16-bit units, no UTF, caseless only for
// ASCII letters, "\s" the units 9 to 13 and 32, "." every unit but a line feed), as if the search had no
// limits: a hostile sheet (ten thousand "{", an unclosed comment, a run of "(") costs one pass instead of a
// backtracking search that ends only at the match limit, with part of the sheet unread.
//
// The static scans walk a whole text the way a global replacement does. The walks of the reader's
// getMatches (the block and declaration patterns) search subjects that are views into one text, each the
// trimmed rest after the last match; a scanner keeps what it learnt about the text between searches, so a
// whole walk stays linear.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace kite::text::_internal {

class CSSScanner {
public:
    struct Span {
        size_t start = 0;
        size_t end = 0;
    };

    static bool isSpace(char16_t c) { return (c > 8 && c < 14) || c == 32; }
    static std::u16string_view trim(std::u16string_view s);

    // Every match of "@import .*?;" (caseless), left to right.
    static std::vector<Span> imports(std::u16string_view text);
    // Every match of "((@.*?keyframes [\s\S]*?){([\s\S]*?}\s*?)})" (caseless), left to right.
    static std::vector<Span> keyframes(std::u16string_view text);
    // Every match of "(\/\*[\s\S]*?\*\/)", left to right.
    static std::vector<Span> comments(std::u16string_view text);

    // `text` holds every subject that the searches below are given.
    explicit CSSScanner(std::u16string_view text) : text_(text) {}

    // The first match in `subject` of the block pattern
    // "((\s*?(?:\/\*[\s\S]*?\*\/)?\s*?@media[\s\S]*?){([\s\S]*?)}\s*?})|(([\s\S]*?){([\s\S]*?)*?})" (caseless),
    // as offsets into the subject.
    std::optional<Span> block(std::u16string_view subject);
    // The first match in `subject` of the declaration pattern
    // "(\*?[-#/\*\\\w]+(\[[0-9a-z_-]+\])?)+((?:'(?:\\'|.)*?'|"(?:\\"|.)*?"|\([^\)]*?\)|[^};])+)".
    std::optional<Span> declaration(std::u16string_view subject);

private:
    static constexpr size_t npos = std::u16string_view::npos;

    // Searches of the block pattern, over the whole text; queries come in rising order within one walk.
    size_t mediaAfterComment(size_t from);
    size_t blockTail(size_t from, size_t end);
    // The end of a quoted run that opens at `at`, or npos; `end` bounds the subject.
    size_t quoted(size_t at, size_t end) const;
    size_t closingParenthesis(size_t from, size_t end);

    std::u16string_view text_;
    // What earlier searches learnt: from here on the tail of an "@media" block never matches; the first
    // comment end followed by "@media" at or after `commentFrom_` is `commentMedia_` (npos: none); the
    // first ")" at or after `parenFrom_` is at `paren_` (npos: none).
    size_t tailFailsFrom_ = npos;
    size_t commentFrom_ = npos, commentMedia_ = npos, commentEnd_ = npos;
    size_t parenFrom_ = npos, paren_ = npos;
};

}  // namespace kite::text::_internal
