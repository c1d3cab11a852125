#pragma once
// Regular expressions over UTF-16 text (PCRE2, 16-bit code units), compiled once.
//
// Options are letters: "i" ignores case, "g" makes replace, map and split act on every match instead of
// the first, "u" reads the pattern and the text as UTF-16 (invalid surrogates match nothing instead of
// failing). Other letters are ignored. Every search runs under a match limit, a depth limit and a heap
// limit; a search that hits one counts as no match (lastHitLimit() tells), so hostile text or a pattern
// that backtracks without end costs a bounded amount of work.
//
// match() keeps the groups of its last successful match and the text it searched, so the caller can read
// a group, the text before it or the text after it; a failed match forgets them. map(), and replace()
// when `by` names a group, keep each match in turn; a plain replace() and split() leave the kept match
// alone. That state, and the match buffer that every search reuses, make a regex single-threaded, like
// the rest of the display work.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Object.h"

struct pcre2_real_code_16;
struct pcre2_real_match_context_16;
struct pcre2_real_match_data_16;

namespace rt {

class Regex final : public Object {
public:
    static constexpr size_t npos = std::u16string::npos;
    // Limits of every search: PCRE2's own default match limit, a depth and a heap cap.
    static constexpr uint32_t kMatchLimit = 10'000'000;
    static constexpr uint32_t kDepthLimit = 1'000'000;
    static constexpr uint32_t kHeapLimitKiB = 64 * 1024;

    // A group's place in the subject; start == npos when the group took no part in the match.
    struct Span {
        size_t start = npos;
        size_t end = npos;
        bool set() const { return start != npos; }
    };

    // Throws rt::Thrown naming the pattern and the reason when it does not compile.
    Regex(std::u16string_view pattern, std::string_view options);
    Regex(std::string_view pattern, std::string_view options);
    ~Regex() override;

    // Null when the pattern does not compile; `error` (when given) receives the reason.
    static Ref<Regex> tryCreate(std::u16string_view pattern, std::string_view options, std::string* error = nullptr);

    const std::u16string& pattern() const { return pattern_; }
    bool global() const { return global_; }
    // Capturing groups of the pattern (group 0, the whole match, not counted).
    size_t groupCount() const { return groups_; }

    // A search from unit `from` of `text` that keeps nothing; `spans` receives group 0 and every group. The text
    // before `from` is still seen by lookbehind and by "^" (which does not match at `from`).
    bool search(std::u16string_view text, size_t from, std::vector<Span>& spans, bool notEmptyAtStart = false) const;

    // Searches anywhere in `text` (from unit `from`) and keeps the match.
    bool match(std::u16string_view text, size_t from = 0);
    // Group n of the last match; nullopt when there is no match, no such group, or it took no part.
    std::optional<std::u16string> group(size_t n) const;
    // Group n, or "" when group() would give nullopt.
    std::u16string matched(size_t n) const { return group(n).value_or(std::u16string()); }
    Span matchedSpan(size_t n = 0) const;
    std::u16string matchedLeft() const;
    std::u16string matchedRight() const;
    bool lastHitLimit() const { return hitLimit_; }

    // Replaces the first match (every match with "g") by `by`, in which "$0".."$9" stand for a group
    // ("" when it took no part) and "$$" for one "$"; any other "$" is literal.
    std::u16string replace(std::u16string_view text, std::u16string_view by);
    // As replace, by the result of `f`, which reads the match through this regex (group, matchedSpan) and
    // must not search with it.
    std::u16string map(std::u16string_view text, const std::function<std::u16string(Regex&)>& f);
    // The pieces of `text` between matches (between the first match and the rest without "g").
    std::vector<std::u16string> split(std::u16string_view text);

private:
    // Walks the matches in order, calling `each` with the place of every one; stops after the first
    // without "g". Empty matches advance one character so the walk always ends.
    template <class Each>
    void forEachMatch(std::u16string_view text, Each&& each);

    std::u16string pattern_;
    pcre2_real_code_16* code_ = nullptr;
    pcre2_real_match_context_16* context_ = nullptr;
    pcre2_real_match_data_16* matchData_ = nullptr;  // reused by every search
    bool global_ = false;
    bool utf_ = false;
    size_t groups_ = 0;

    std::u16string subject_;
    std::vector<Span> spans_;
    mutable bool hitLimit_ = false;
};

}  // namespace rt
