#pragma once
// One compiled regular expression of the AGAL mini assembler (PCRE2, byte-wise, with match limits): the
// first match from a position, and every match of a text in order.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kite::utils::_internal {

class AGALPattern {
public:
    // `caseless` is the "i" option. A pattern that does not compile matches nothing.
    AGALPattern(std::string_view pattern, bool caseless);
    ~AGALPattern();
    AGALPattern(const AGALPattern&) = delete;
    AGALPattern& operator=(const AGALPattern&) = delete;

    struct Match {
        size_t position;
        size_t length;
    };
    // The first match starting the search at `start`; "^" still anchors at the start of the whole text.
    // A search that runs into the match limits finds nothing.
    std::optional<Match> search(std::string_view text, size_t start = 0) const;
    // The first match's text, or none.
    std::optional<std::string> first(std::string_view text) const;
    // Every match in order, each search starting where the previous match ended (one further after an
    // empty match, so that the walk always ends).
    std::vector<std::string> all(std::string_view text) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kite::utils::_internal
