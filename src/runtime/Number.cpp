/*
 * Turns doubles into 32-bit integers with a defined result for any input, writes numbers as text,
 * and reads numbers from the front of a text. The integer conversions saturate or reduce the
 * double first, so the final cast gets a value in range. The parsers skip white space and report
 * their progress through `used`; textToNumber and textToInt wrap them and turn failure into 0.
 */
#include "runtime/Number.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace rt::num {

int32_t truncToInt32(double d) noexcept {
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (d <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(d);
}

uint32_t wrapToUInt32(double d) noexcept {
    if (!std::isfinite(d)) return 0;
    double t = std::fmod(std::trunc(d), 4294967296.0);
    // fmod keeps the sign of its first argument, so negatives are shifted up: -1 becomes
    // 4294967295, which wrapToInt32 reads as -1 again. Truncating beforehand makes -0.5 give 0,
    // not 4294967295.
    if (t < 0) t += 4294967296.0;
    return static_cast<uint32_t>(t);
}

int32_t wrapToInt32(double d) noexcept { return static_cast<int32_t>(wrapToUInt32(d)); }

// Halves go up, not away from zero: 2.5 gives 3 and -2.5 gives -2.
double roundHalfUp(double d) noexcept { return std::floor(d + 0.5); }

int32_t roundToInt32(double d) noexcept { return truncToInt32(roundHalfUp(d)); }

std::string toText(int32_t i) { return std::to_string(i); }

std::string toText(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    char buf[40];
    // The longest result has 22 characters, as in -1.23456789012345e-308. to_chars writes no
    // terminator, so r.ptr marks the end.
    auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 15);
    return std::string(buf, r.ptr);
}

namespace {

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Folds only s, so word must be given in lower case.
bool startsNoCase(std::string_view s, std::string_view word) {
    if (s.size() < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (c != word[i]) return false;
    }
    return true;
}

}  // namespace

bool parseFloat(std::string_view text, double& out, size_t* used) noexcept {
    size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    bool neg = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
    std::string_view rest = text.substr(i);
    double v = 0;
    size_t n = 0;
    // The longer word is tried first, otherwise "infinity" would match "inf" and report 3
    // characters.
    if (startsNoCase(rest, "infinity")) { v = INFINITY; n = 8; }
    else if (startsNoCase(rest, "inf")) { v = INFINITY; n = 3; }
    else if (startsNoCase(rest, "nan")) { v = NAN; n = 3; }
    else if (startsNoCase(rest, "0x")) {
        // from_chars accepts no "0x" prefix, so it starts after it; n counts the prefix again, so
        // "0x1F" gives 31 with n = 4.
        auto r = std::from_chars(rest.data() + 2, rest.data() + rest.size(), v, std::chars_format::hex);
        if (r.ec == std::errc() || r.ec == std::errc::result_out_of_range) n = static_cast<size_t>(r.ptr - rest.data());
        else { v = 0; n = 1; }  // "0x" with no hex digit reads as the number 0
    } else {
        auto r = std::from_chars(rest.data(), rest.data() + rest.size(), v, std::chars_format::general);
        if (r.ec == std::errc::result_out_of_range) {
            // from_chars leaves v untouched on overflow or underflow; strtod gives infinity or zero.
            bool huge = false;
            for (const char* p = rest.data(); p < r.ptr && *p != 'e' && *p != 'E'; ++p)
                if (*p >= '1' && *p <= '9') { huge = true; break; }
            size_t e = std::string_view(rest.data(), r.ptr - rest.data()).find_first_of("eE");
            // "1e999" becomes infinity and "1e-999" zero.
            huge = huge && e != std::string_view::npos && rest[e + 1] != '-';
            v = huge ? INFINITY : 0.0;
        } else if (r.ec != std::errc()) {
            if (used) *used = 0;
            return false;
        }
        n = static_cast<size_t>(r.ptr - rest.data());
    }
    out = neg ? -v : v;
    if (used) *used = i + n;
    return true;
}

bool parseInt(std::string_view text, int64_t& out, size_t* used) noexcept {
    size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    bool neg = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
    size_t start = i;
    int64_t v = 0;
    bool overflow = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        int d = text[i] - '0';
        // Tests before multiplying, since signed overflow is undefined. The loop continues after
        // an overflow so that `used` covers all the digits.
        if (v > (std::numeric_limits<int64_t>::max() - d) / 10) overflow = true;
        else v = v * 10 + d;
    }
    if (i == start) {
        if (used) *used = 0;
        return false;
    }
    // -9223372036854775808 also lands here, because its magnitude exceeds the maximum; the minimum
    // is its exact value.
    if (overflow) out = neg ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    else out = neg ? -v : v;
    if (used) *used = i;
    return true;
}

double textToNumber(std::string_view text) noexcept {
    double d = 0;
    return parseFloat(text, d) ? d : 0.0;
}

// Stops at the first non-digit: "12.9" gives 12 and "1e3" gives 1, where textToNumber gives 1000.
int32_t textToInt(std::string_view text) noexcept {
    int64_t v = 0;
    if (!parseInt(text, v)) return 0;
    // The C library's 32-bit long saturates at its limits.
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

}  // namespace rt::num
