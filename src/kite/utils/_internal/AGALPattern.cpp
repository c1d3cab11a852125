/*
 * Wraps one PCRE2 pattern: the constructor compiles it and sets up the match limits and result
 * block, and search runs it. Both first and all are built on search, which reports failure of any
 * kind as no match.
 */
#include "kite/utils/_internal/AGALPattern.h"

// Must come before the include, since it selects the 8-bit library behind the unsuffixed PCRE2
// names.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace kite::utils::_internal {

// Source text is hostile input: the limits bound the backtracking of one search.
struct AGALPattern::Impl {
    pcre2_code* code = nullptr;
    pcre2_match_context* context = nullptr;
    // Reused by every search on this object, so each search overwrites the previous offsets.
    pcre2_match_data* data = nullptr;
};

AGALPattern::AGALPattern(std::string_view pattern, bool caseless) : impl_(std::make_unique<Impl>()) {
    int err = 0;
    PCRE2_SIZE offset = 0;
    impl_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                caseless ? PCRE2_CASELESS : 0, &err, &offset, nullptr);
    // Leaves the other pointers null, which search checks and the destructor's free functions
    // accept.
    if (!impl_->code) return;
    impl_->context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(impl_->context, 100000);
    pcre2_set_depth_limit(impl_->context, 10000);
    impl_->data = pcre2_match_data_create_from_pattern(impl_->code, nullptr);
}

AGALPattern::~AGALPattern() {
    pcre2_match_data_free(impl_->data);
    pcre2_match_context_free(impl_->context);
    pcre2_code_free(impl_->code);
}

std::optional<AGALPattern::Match> AGALPattern::search(std::string_view text, size_t start) const {
    if (!impl_->code || !impl_->data || start > text.size()) return std::nullopt;
    int rc = pcre2_match(impl_->code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), start, 0, impl_->data,
                         impl_->context);
    // Negative codes cover both no match and an exceeded limit.
    if (rc < 1) return std::nullopt;
    PCRE2_SIZE* ov = pcre2_get_ovector_pointer(impl_->data);
    return Match{ov[0], ov[1] - ov[0]};
}

std::optional<std::string> AGALPattern::first(std::string_view text) const {
    auto m = search(text);
    if (!m) return std::nullopt;
    return std::string(text.substr(m->position, m->length));
}

std::vector<std::string> AGALPattern::all(std::string_view text) const {
    std::vector<std::string> found;
    size_t start = 0;
    // For "a*" on "baa" this finds "", "aa" and "", then stops because start 4 exceeds the size 3.
    while (auto m = search(text, start)) {
        found.emplace_back(text.substr(m->position, m->length));
        start = m->position + (m->length ? m->length : 1);
    }
    return found;
}

}  // namespace kite::utils::_internal
