// Compiles a pattern once and runs bounded searches over 16-bit text, which is why the code unit
// width is set ahead of pcre2.h. Matching goes through search(), which copies the offsets out of
// the shared match buffer into a span list. match() keeps that list with a copy of the text, while
// replace, map and split call search() repeatedly through forEachMatch(). The group readers work
// on the kept spans and text, so their answers depend on the last match() or map() step. Offsets
// count 16-bit units, and entry 0 is the whole match.
#define PCRE2_CODE_UNIT_WIDTH 16
#include "runtime/Regex.h"

#include <pcre2.h>

#include "runtime/String.h"
#include "runtime/Thrown.h"

namespace rt {

namespace {

std::u16string widen(std::string_view s) { return String(s).toUtf16(); }

std::string describeError(int code, PCRE2_SIZE offset, std::u16string_view pattern) {
    PCRE2_UCHAR buffer[256];
    int n = pcre2_get_error_message(code, buffer, 256);
    // A negative length means the message could not be fetched in full; the reason is then left
    // empty.
    std::u16string reason(reinterpret_cast<const char16_t*>(buffer), n > 0 ? static_cast<size_t>(n) : 0);
    return "Regex \"" + String::fromUtf16(pattern).str() + "\" does not compile: " + String::fromUtf16(reason).str() +
           " at offset " + std::to_string(offset);
}

// The end of the character at `pos`: one unit, or two for a surrogate pair read as UTF-16.
size_t nextChar(std::u16string_view text, size_t pos, bool utf) {
    // For the units D83D DE00 at position 0 this gives 2 when reading UTF-16 and 1 otherwise. A
    // lone surrogate counts as one unit.
    if (utf && pos + 1 < text.size() && text[pos] >= 0xD800 && text[pos] <= 0xDBFF && text[pos + 1] >= 0xDC00 &&
        text[pos + 1] <= 0xDFFF)
        return pos + 2;
    return pos + 1;
}

}  // namespace

Regex::Regex(std::u16string_view pattern, std::string_view options) : pattern_(pattern) {
    uint32_t flags = 0;
    for (char c : options) {
        if (c == 'i') flags |= PCRE2_CASELESS;
        else if (c == 'g') global_ = true;
        else if (c == 'u') utf_ = true;
    }
    if (utf_) flags |= PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
    int err = 0;
    PCRE2_SIZE offset = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern_.data()), pattern_.size(), flags, &err, &offset,
                          nullptr);
    // The destructor does not run for a constructor that throws, but nothing has been allocated
    // yet at this point.
    if (!code_) throwValue(Dynamic(String(describeError(err, offset, pattern_))));
    uint32_t count = 0;
    pcre2_pattern_info(code_, PCRE2_INFO_CAPTURECOUNT, &count);
    groups_ = count;
    context_ = pcre2_match_context_create(nullptr);
    // One pair more than the groups, for the whole match: two groups need three pairs. With that
    // room pcre2_match never returns 0, its sign for too few pairs.
    matchData_ = pcre2_match_data_create(static_cast<uint32_t>(groups_ + 1), nullptr);
    if (!context_ || !matchData_) {
        // Freed by hand because the destructor will not run. The PCRE2 free functions accept null,
        // so it does not matter which allocation failed.
        pcre2_match_data_free(matchData_);
        pcre2_match_context_free(context_);
        pcre2_code_free(code_);
        throw std::bad_alloc();
    }
    pcre2_set_match_limit(context_, kMatchLimit);
    pcre2_set_depth_limit(context_, kDepthLimit);
    pcre2_set_heap_limit(context_, kHeapLimitKiB);
}

// The widened text is a temporary that outlives the delegated constructor, and pattern_ has its
// own copy by then.
Regex::Regex(std::string_view pattern, std::string_view options) : Regex(widen(pattern), options) {}

Regex::~Regex() {
    pcre2_match_data_free(matchData_);
    pcre2_match_context_free(context_);
    pcre2_code_free(code_);
}

// Only Thrown is turned into null; a failed allocation still reaches the caller as std::bad_alloc.
// `error` is not touched on success.
Ref<Regex> Regex::tryCreate(std::u16string_view pattern, std::string_view options, std::string* error) {
    try {
        return make<Regex>(pattern, options);
    } catch (const Thrown& t) {
        if (error) *error = t.what();
        return nullptr;
    }
}

bool Regex::search(std::u16string_view text, size_t from, std::vector<Span>& spans, bool notEmptyAtStart) const {
    spans.clear();
    // Cleared before the range check, so an early return does not report the limit of an earlier
    // search.
    hitLimit_ = false;
    // A start equal to the size is allowed, since patterns such as "$" can match empty at the very
    // end.
    if (from > text.size()) return false;
    // An empty subject still needs a valid pointer.
    static const char16_t empty = 0;
    PCRE2_SPTR subject = reinterpret_cast<PCRE2_SPTR>(text.empty() ? &empty : text.data());
    // The flag bars an empty match only at `from` itself; an empty match further on still counts.
    int rc = pcre2_match(code_, subject, text.size(), from, notEmptyAtStart ? PCRE2_NOTEMPTY_ATSTART : 0, matchData_,
                         context_);
    hitLimit_ = rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT;
    if (rc < 0) return false;  // no match, a limit, or any other failure: no match
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(matchData_);
    // The list was cleared above, so every entry starts unset. The result code is one more than
    // the highest group that took part: "(a)|(b)" on "a" gives 2, and entry 2 stays unset.
    spans.resize(groups_ + 1);
    for (size_t i = 0; i <= groups_ && i < static_cast<size_t>(rc); ++i) {
        // A group below the highest one can be unset too: "(a)|(b)" on "b" gives 3 with group 1
        // unset.
        if (ov[2 * i] == PCRE2_UNSET) continue;
        spans[i] = Span{ov[2 * i], ov[2 * i + 1]};
    }
    // "\K" in a lookahead can put the start after the end; read such a match as empty at its end.
    if (spans[0].start > spans[0].end) spans[0].start = spans[0].end;
    return true;
}

bool Regex::match(std::u16string_view text, size_t from) {
    // The kept groups are written in place (the search reads only `text`, never them), so a regex matched
    // again and again reuses their storage.
    if (!search(text, from, spans_)) {
        subject_.clear();
        spans_.clear();
        return false;
    }
    // `text` is only a view, so a copy is kept for group reads after the caller's storage has
    // gone.
    subject_.assign(text);
    return true;
}

std::optional<std::u16string> Regex::group(size_t n) const {
    if (n >= spans_.size() || !spans_[n].set()) return std::nullopt;
    return subject_.substr(spans_[n].start, spans_[n].end - spans_[n].start);
}

Regex::Span Regex::matchedSpan(size_t n) const { return n < spans_.size() ? spans_[n] : Span{}; }

// A non-empty list has entry 0 set, so checking for an empty list is enough.
std::u16string Regex::matchedLeft() const { return spans_.empty() ? std::u16string() : subject_.substr(0, spans_[0].start); }

std::u16string Regex::matchedRight() const { return spans_.empty() ? std::u16string() : subject_.substr(spans_[0].end); }

// Each round starts at the end of the previous match. After an empty match the same place is tried
// again with an empty result barred there, which keeps the walk from repeating itself. With "g",
// "x*" on "ax" gives 0-0, then 1-2, then 2-2, and the barred retry at 2 ends it.
template <class Each>
void Regex::forEachMatch(std::u16string_view text, Each&& each) {
    std::vector<Span> spans;
    size_t from = 0;
    bool afterEmpty = false;
    while (from <= text.size()) {
        if (!search(text, from, spans, afterEmpty)) {
            // After an empty match, no non-empty match at the same place: step over one character.
            if (!afterEmpty || hitLimit_ || from >= text.size()) break;
            from = nextChar(text, from, utf_);
            afterEmpty = false;
            continue;
        }
        // Copied before the move, since the callback may take the list. search() clears and
        // refills it on the next round.
        Span whole = spans[0];
        each(std::move(spans));
        if (!global_) break;
        from = whole.end;
        afterEmpty = whole.start == whole.end;
    }
}

std::u16string Regex::replace(std::u16string_view text, std::u16string_view by) {
    if (by.find(u'$') == std::u16string_view::npos) {
        // Plain replacement text: no group to read, so nothing of the match is kept for a callback.
        std::u16string out;
        size_t copied = 0;
        bool any = false;
        forEachMatch(text, [&](std::vector<Span>&& spans) {
            out.append(text.substr(copied, spans[0].start - copied));
            out.append(by);
            copied = spans[0].end;
            any = true;
        });
        if (!any) return std::u16string(text);
        out.append(text.substr(copied));
        return out;
    }
    // With "(a)(b)" on "ab", "$2-$1" gives "b-a". Only one digit is read, so "$12" is group 1
    // followed by a literal "2".
    return map(text, [&by](Regex& re) {
        std::u16string out;
        for (size_t i = 0; i < by.size(); ++i) {
            char16_t c = by[i];
            if (c == u'$' && i + 1 < by.size()) {
                char16_t d = by[i + 1];
                if (d == u'$') {
                    out += u'$';
                    ++i;
                    continue;
                }
                if (d >= u'0' && d <= u'9') {
                    out += re.matched(static_cast<size_t>(d - u'0'));
                    ++i;
                    continue;
                }
            }
            out += c;
        }
        return out;
    });
}

// Without a match, an earlier kept match stays as it was and the result equals `text`. Otherwise
// the last match remains readable after the call.
std::u16string Regex::map(std::u16string_view text, const std::function<std::u16string(Regex&)>& f) {
    std::u16string out;
    size_t copied = 0;
    bool kept = false;
    forEachMatch(text, [&](std::vector<Span>&& spans) {
        Span whole = spans[0];
        // The subject is copied once per call, not once per match.
        if (!kept) subject_.assign(text);
        kept = true;
        spans_ = std::move(spans);
        out.append(text.substr(copied, whole.start - copied));
        out += f(*this);
        copied = whole.end;
    });
    out.append(text.substr(copied));
    return out;
}

// With "g", "," on "a,b,," gives "a", "b", "" and "". The rest is added even when empty, so the
// result has at least one piece.
std::vector<std::u16string> Regex::split(std::u16string_view text) {
    std::vector<std::u16string> pieces;
    size_t copied = 0;
    forEachMatch(text, [&](std::vector<Span>&& spans) {
        // An empty match at the very start or end cuts off nothing.
        if (spans[0].end == 0 || spans[0].start == text.size()) {
            // Only empty matches are skipped at the edges. An empty pattern with "g" cuts "ab"
            // into "a" and "b", while "," on ",a" still gives a leading "".
            if (spans[0].start == spans[0].end) return;
        }
        pieces.emplace_back(text.substr(copied, spans[0].start - copied));
        copied = spans[0].end;
    });
    pieces.emplace_back(text.substr(copied));
    return pieces;
}

}  // namespace rt
