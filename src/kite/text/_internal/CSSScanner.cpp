#include "kite/text/_internal/CSSScanner.h"

namespace kite::text::_internal {

namespace {

constexpr size_t npos = std::u16string_view::npos;

char16_t lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// `word` (lower case) at `at`, ASCII letters in either case.
bool caselessAt(std::u16string_view text, size_t at, std::u16string_view word) {
    if (at > text.size() || text.size() - at < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (lower(text[at + i]) != word[i]) return false;
    return true;
}

size_t skipSpace(std::u16string_view text, size_t at) {
    while (at < text.size() && CSSScanner::isSpace(text[at])) ++at;
    return at;
}

// "\w" without UTF or UCP: ASCII letters, digits and "_".
bool isWord(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}
// The class "[-#/\*\\\w]" of a declaration's name.
bool isNameUnit(char16_t c) { return isWord(c) || c == u'-' || c == u'#' || c == u'/' || c == u'*' || c == u'\\'; }
// The class "[0-9a-z_-]" inside a name's brackets.
bool isIndexUnit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || c == u'_' || c == u'-'; }

// The "}" that closes "}\s*?}": the first "}" at or after `from` that follows another "}" and nothing but
// white space; npos when there is none.
size_t closeClose(std::u16string_view text, size_t from) {
    for (size_t c = text.find(u'}', from); c != npos; c = text.find(u'}', c + 1)) {
        size_t next = skipSpace(text, c + 1);
        if (next < text.size() && text[next] == u'}') return next;
    }
    return npos;
}

}  // namespace

std::u16string_view CSSScanner::trim(std::u16string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b])) ++b;
    while (e > b && isSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// "@import " and then the first ";" before a line feed. Every "@import " before a line feed that comes
// first meets that line feed too, so the search goes on after it.
std::vector<CSSScanner::Span> CSSScanner::imports(std::u16string_view text) {
    std::vector<Span> out;
    size_t from = 0;
    while (from < text.size()) {
        size_t at = from;
        while (at < text.size() && !caselessAt(text, at, u"@import ")) ++at;
        if (at == text.size()) break;
        size_t end = at + 8;
        while (end < text.size() && text[end] != u';' && text[end] != u'\n') ++end;
        if (end < text.size() && text[end] == u';') {
            out.push_back({at, end + 1});
            from = end + 1;
        } else {
            from = end;
        }
    }
    return out;
}

// "@", the first "keyframes " on its line, the first "{" after that and the first "}" that white space
// and another "}" follow. Each choice is the earliest that lets the rest match, since a later one only
// leaves less text to the rest: when the rest fails after the earliest choices, no later "@" matches.
std::vector<CSSScanner::Span> CSSScanner::keyframes(std::u16string_view text) {
    std::vector<Span> out;
    size_t from = 0;
    for (size_t at = text.find(u'@', from); at != npos; at = text.find(u'@', from)) {
        size_t word = at + 1;
        while (word < text.size() && text[word] != u'\n' && !caselessAt(text, word, u"keyframes ")) ++word;
        if (word == text.size()) break;
        if (text[word] == u'\n') {
            from = word + 1;  // every "@" before this line feed meets it first
            continue;
        }
        size_t open = text.find(u'{', word + 10);
        size_t close = open == npos ? npos : closeClose(text, open + 1);
        if (close == npos) break;
        out.push_back({at, close + 1});
        from = close + 1;
    }
    return out;
}

// "/*" and the first "*/" after it; when the first "/*" has none, no later one has.
std::vector<CSSScanner::Span> CSSScanner::comments(std::u16string_view text) {
    std::vector<Span> out;
    for (size_t from = 0;;) {
        size_t open = text.find(u"/*", from);
        size_t close = open == npos ? npos : text.find(u"*/", open + 2);
        if (close == npos) break;
        out.push_back({open, close + 2});
        from = close + 2;
    }
    return out;
}

// Both alternatives can only match at the start of the subject: the second matches there whenever any
// "{" has a "}" after it, and anything the first matches anywhere holds such a pair. So the match is the
// "@media" block when one starts the subject (after white space, or after white space and comments),
// else the text up to the first "}" after the first "{".
std::optional<CSSScanner::Span> CSSScanner::block(std::u16string_view subject) {
    const size_t base = static_cast<size_t>(subject.data() - text_.data());
    const std::u16string_view upTo = text_.substr(0, base + subject.size());
    const size_t start = skipSpace(upTo, base);
    size_t media = npos;
    if (caselessAt(upTo, start, u"@media")) media = start;
    else if (upTo.substr(start).starts_with(u"/*")) media = mediaAfterComment(start + 2);
    if (media != npos) {
        size_t end = blockTail(media + 6, base + subject.size());
        if (end != npos) return Span{0, end - base};
    }
    size_t open = subject.find(u'{');
    size_t close = open == npos ? npos : subject.find(u'}', open + 1);
    if (close == npos) return std::nullopt;
    return Span{0, close + 1};
}

// The "@media" that white space puts after the first comment end at or after `from` that has one: a
// later comment end can only put it later, where less text is left for the block's tail.
size_t CSSScanner::mediaAfterComment(size_t from) {
    if (commentFrom_ != npos && from >= commentFrom_ && (commentEnd_ == npos || from <= commentEnd_)) return commentMedia_;
    commentFrom_ = from;
    commentEnd_ = commentMedia_ = npos;
    for (size_t end = text_.find(u"*/", from); end != npos; end = text_.find(u"*/", end + 1)) {
        size_t after = skipSpace(text_, end + 2);
        if (caselessAt(text_, after, u"@media")) {
            commentEnd_ = end;
            commentMedia_ = after;
            break;
        }
    }
    return commentMedia_;
}

// "{" and "}\s*?}" after `from`: the end of the match, or npos. A tail that fails from one place fails
// from every later one.
size_t CSSScanner::blockTail(size_t from, size_t end) {
    if (tailFailsFrom_ != npos && from >= tailFailsFrom_) return npos;
    std::u16string_view text = text_.substr(0, end);
    size_t open = text.find(u'{', from);
    size_t close = open == npos ? npos : closeClose(text, open + 1);
    if (close == npos) {
        tailFailsFrom_ = from;
        return npos;
    }
    return close + 1;
}

// The name part matches greedily: runs of name units, each run maybe followed by an index in brackets.
// The value part must then take at least one unit, and it takes any unit but "}" and ";". When it cannot
// start where the name ends, the name gives back its last index, else its last unit, which the value
// then takes; a name of one unit has nothing to give and the search moves on. The value then runs on,
// a quoted string or a parenthesised run taken whole, up to a "}" or ";" outside them.
std::optional<CSSScanner::Span> CSSScanner::declaration(std::u16string_view subject) {
    const size_t base = static_cast<size_t>(subject.data() - text_.data());
    const size_t end = base + subject.size();
    for (size_t at = base; at < end; ++at) {
        if (!isNameUnit(text_[at])) continue;
        size_t name = at, lastIndex = npos;
        while (name < end && isNameUnit(text_[name])) {
            while (name < end && isNameUnit(text_[name])) ++name;
            lastIndex = npos;
            if (name < end && text_[name] == u'[') {
                size_t close = name + 1;
                while (close < end && isIndexUnit(text_[close])) ++close;
                if (close > name + 1 && close < end && text_[close] == u']') {
                    lastIndex = name;
                    name = close + 1;
                }
            }
        }
        size_t value = name;
        if (value == end || text_[value] == u'}' || text_[value] == u';') {
            if (lastIndex != npos) value = lastIndex;
            else if (name - at >= 2) value = name - 1;
            else continue;
        }
        while (value < end) {
            const char16_t c = text_[value];
            if (c == u'\'' || c == u'"') {
                size_t after = quoted(value, end);
                if (after != npos) {
                    value = after;
                    continue;
                }
            } else if (c == u'(') {
                size_t close = closingParenthesis(value + 1, end);
                if (close != npos) {
                    value = close + 1;
                    continue;
                }
            } else if (c == u'}' || c == u';') {
                break;
            }
            ++value;
        }
        return Span{at - base, value - base};
    }
    return std::nullopt;
}

// "'(?:\\'|.)*?'" (or the same with double quotes) at `at`: the first closing quote on the line, an
// escaped quote stepped over. With none before the line ends, the last escaped quote closes the string
// (its backslash taken as a unit of its own); without one the quote is a plain unit.
size_t CSSScanner::quoted(size_t at, size_t end) const {
    const char16_t quote = text_[at];
    size_t lastEscape = npos;
    for (size_t i = at + 1; i < end;) {
        const char16_t c = text_[i];
        if (c == quote) return i + 1;
        if (c == u'\n') break;
        if (c == u'\\' && i + 1 < end && text_[i + 1] == quote) {
            lastEscape = i;
            i += 2;
        } else {
            ++i;
        }
    }
    return lastEscape == npos ? npos : lastEscape + 2;
}

// The first ")" at or after `from` in the subject; the searches of one walk come in rising order, and
// the subject only loses trailing white space from one search to the next.
size_t CSSScanner::closingParenthesis(size_t from, size_t end) {
    if (parenFrom_ == npos || from < parenFrom_ || (paren_ != npos && from > paren_)) {
        parenFrom_ = from;
        paren_ = text_.find(u')', from);
    }
    return paren_ != npos && paren_ < end ? paren_ : npos;
}

}  // namespace kite::text::_internal
