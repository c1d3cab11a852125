/*
 * Builds and reads text that is stored as valid UTF-8 but indexed in UTF-16 units. Bytes given to
 * the constructors pass through makeWord, which finds the leading ASCII run, repairs invalid UTF-8
 * and picks the in-place or the counted form; written does the same for a block its caller fills.
 * ASCII text lets a unit index serve directly as a byte offset, while other text is walked with
 * decode or converted to UTF-16 first. Counted blocks come from malloc or realloc and go back
 * through free once the last reference is dropped.
 */
#include "runtime/String.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace rt {

// Dynamic embeds a String: a wider one would widen every dynamic value, array item and record field.
static_assert(sizeof(String) == sizeof(void*));
static_assert(alignof(detail::StrRep) >= 2, "bit 0 of a counted block's address tags in-place text");

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at s[i], advancing i; malformed or overlong sequences and surrogates give
// U+FFFD after consuming one byte, so any byte string becomes valid text.
char32_t decode(std::string_view s, size_t& i) {
    auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) { ++i; return b0; }
    // The number of continuation bytes to expect. C0 and C1 could only start overlong forms and F5
    // upwards only values past 0x10FFFF, so they give -1, as a stray continuation byte does.
    int n = b0 >= 0xF0 && b0 <= 0xF4 ? 3 : b0 >= 0xE0 && b0 < 0xF0 ? 2 : b0 >= 0xC2 && b0 < 0xE0 ? 1 : -1;
    // The last byte needed is at i + n, so this also catches a sequence cut off by the end of the
    // text.
    if (n < 0 || i + static_cast<size_t>(n) >= s.size()) { ++i; return kReplacement; }
    char32_t cp = b0 & (0x3F >> n);
    for (int k = 1; k <= n; ++k) {
        auto b = static_cast<unsigned char>(s[i + k]);
        // Only the lead byte is consumed, so a good character after a broken sequence survives: E2
        // 82 41 gives two replacements, then 'A'.
        if ((b & 0xC0) != 0x80) { ++i; return kReplacement; }
        cp = (cp << 6) | (b & 0x3F);
    }
    // The smallest value that needs n continuation bytes: E0 80 80 decodes to 0, below 0x800, and
    // is refused as overlong.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { ++i; return kReplacement; }
    i += n + 1;
    return cp;
}

// Appends cp without checking it, so callers replace surrogates and values above 0x10FFFF first.
// 0x20AC is written as E2 82 AC.
void encode(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// A representation of `size` bytes, terminated, its text not yet written.
detail::StrRep* newRep(size_t size, int32_t units, bool ascii) {
    void* mem = std::malloc(offsetof(detail::StrRep, data) + size + 1);
    if (!mem) throw std::bad_alloc();
    auto* r = static_cast<detail::StrRep*>(mem);
    // The block is raw malloc memory: the atomic must be constructed, and starts at 1 for the
    // reference the caller receives.
    new (&r->refs) std::atomic<int32_t>(1);
    r->bytes = static_cast<uint32_t>(size);
    r->units = units;
    r->ascii = ascii;
    r->data[size] = '\0';
    return r;
}

detail::StrRep* allocRep(std::string_view bytes, int32_t units, bool ascii) {
    detail::StrRep* r = newRep(bytes.size(), units, ascii);
    if (!bytes.empty()) std::memcpy(r->data, bytes.data(), bytes.size());  // an empty view may have no data
    return r;
}

// The length of the leading ASCII run, tested 32 then eight bytes at a time (long texts are mostly ASCII).
size_t asciiPrefix(std::string_view s) {
    // Each loop stops at the block holding the first non-ASCII byte and leaves the rest to the
    // next, finer one. With that byte at 45 of 100, i goes to 32, then 40, then 45.
    size_t i = 0;
    for (uint64_t words[4]; i + 32 <= s.size(); i += 32) {
        std::memcpy(words, s.data() + i, 32);
        if ((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080u) break;
    }
    for (uint64_t word; i + 8 <= s.size(); i += 8) {
        std::memcpy(&word, s.data() + i, 8);
        if (word & 0x8080808080808080u) break;
    }
    while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
    return i;
}

// The UTF-16 length of text whose first `ascii` bytes are ASCII; false when it is not valid UTF-8.
bool measure(std::string_view s, size_t ascii, int32_t& units) {
    units = static_cast<int32_t>(ascii);
    bool valid = true;
    for (size_t j = ascii; j < s.size();) {
        size_t start = j;
        char32_t cp = decode(s, j);
        // decode returns U+FFFD both for bad input and for a genuine U+FFFD in the text; only the
        // genuine one consumes the three bytes EF BF BD.
        if (cp == kReplacement && !(j - start == 3 && s.compare(start, 3, "\xEF\xBF\xBD") == 0)) valid = false;
        units += cp >= 0x10000 ? 2 : 1;
    }
    return valid;
}

}  // namespace

String::Word String::inlineWord(std::string_view ascii) noexcept {
    // The tag bit and the length share the low byte: "abc" gives 3 * 2 + 1 = 7 there, and empty
    // text gives the word 1, which keeps it distinct from null.
    Word w = (static_cast<Word>(ascii.size()) << 1) | 1;
    if (!ascii.empty()) std::memcpy(reinterpret_cast<char*>(&w) + kInlineOffset, ascii.data(), ascii.size());
    return w;
}

String::Word String::makeWord(std::string_view s) {
    size_t i = asciiPrefix(s);
    if (i == s.size()) {
        if (s.size() <= kInlineMax) return inlineWord(s);
        return reinterpret_cast<Word>(allocRep(s, static_cast<int32_t>(s.size()), true));
    }
    // Not ASCII, so never in place.
    int32_t units = 0;
    if (measure(s, i, units)) return reinterpret_cast<Word>(allocRep(s, units, false));
    // The ASCII run is copied as it is and only the rest decoded again. units still holds for the
    // repaired text, since measure counted each bad byte as one unit and U+FFFD is one unit.
    std::string clean(s.substr(0, i));
    for (size_t j = i; j < s.size();) encode(clean, decode(s, j));
    return reinterpret_cast<Word>(allocRep(clean, units, false));
}

String::String(const char* s) : w_(s ? makeWord(s) : 0) {}
// A view without data gives empty text, not null; only the const char* constructor turns a null
// pointer into a null String.
String::String(std::string_view s) : w_(makeWord(s)) {}

String String::uninitializedAscii(size_t bytes) {
    if (bytes > static_cast<size_t>(INT32_MAX)) throw std::length_error("string longer than INT32_MAX bytes");
    // In place, the bytes are zero until written, which keeps the terminator and the unused bytes zero.
    if (bytes <= kInlineMax) return adoptWord((static_cast<Word>(bytes) << 1) | 1);
    return adoptWord(reinterpret_cast<Word>(newRep(bytes, static_cast<int32_t>(bytes), true)));
}

String String::written(const std::function<size_t(const std::function<char*(size_t)>&)>& fill) {
    // Until the end this is a bare block with only its text written. The header is filled in last,
    // once the final length is known.
    detail::StrRep* rep = nullptr;
    size_t room = 0;
    auto grow = [&](size_t n) -> char* {
        if (n > static_cast<size_t>(INT32_MAX)) throw std::length_error("string longer than INT32_MAX bytes");
        // realloc keeps the bytes already written but may move them, so a pointer from an earlier
        // grow must not be used again.
        void* mem = std::realloc(rep, offsetof(detail::StrRep, data) + n + 1);
        if (!mem) throw std::bad_alloc();
        rep = static_cast<detail::StrRep*>(mem);
        room = n;
        return rep->data;
    };
    size_t n = 0;
    try {
        // The count is capped at the last room granted, and is 0 when fill never asked for any;
        // grow(0) then supplies a block for the empty text.
        n = std::min(fill(grow), room);
        if (!rep) grow(0);
        if (n < room) grow(n);  // a reader that wrote less gives the room back
    } catch (...) {
        std::free(rep);
        throw;
    }
    std::string_view text(rep->data, n);
    size_t ascii = asciiPrefix(text);
    int32_t units = static_cast<int32_t>(n);
    // Repair can lengthen the text, as one bad byte becomes three, so it is built as a separate
    // String and this block is freed.
    if (ascii < n && !measure(text, ascii, units)) {
        String repaired(text);
        std::free(rep);
        return repaired;
    }
    // Short ASCII must move into the word even though a block exists: operator== takes two
    // differing in-place words as different text, and relies on one form per text.
    if (ascii == n && n <= kInlineMax) {
        Word w = inlineWord(text);
        std::free(rep);
        return adoptWord(w);
    }
    new (&rep->refs) std::atomic<int32_t>(1);
    rep->bytes = static_cast<uint32_t>(n);
    rep->units = units;
    rep->ascii = ascii == n;
    rep->data[n] = '\0';
    return adoptWord(reinterpret_cast<Word>(rep));
}

void String::dropRep(detail::StrRep* r) noexcept {
    // The release half publishes this owner's accesses and the acquire half lets the last owner
    // see them all before it frees the block.
    if (r->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) std::free(r);
}

String String::fromUtf16(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The ++i skips the low half.
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;  // a lone surrogate has no UTF-8 form
        }
        encode(out, c);
    }
    return String(std::string_view(out));
}

String String::fromCharCode(int32_t code) {
    std::string out;
    encode(out, code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ? kReplacement
                                                                                  : static_cast<char32_t>(code));
    return String(std::string_view(out));
}

// Null parts add nothing, and the result is never null: two null strings joined give empty text.
String String::concat(std::initializer_list<std::string_view> parts) {
    std::string out;
    size_t n = 0;
    for (auto p : parts) n += p.size();
    out.reserve(n);
    for (auto p : parts) out += p;
    return String(std::string_view(out));
}

String operator+(const String& a, const String& b) { return String::concat({a.view(), b.view()}); }

std::u16string String::toUtf16() const {
    std::u16string out;
    std::string_view s = view();
    // Enough for the whole result, since no UTF-16 unit comes from less than one byte.
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char32_t cp = decode(s, i);
        if (cp >= 0x10000) {
            // The reverse of fromUtf16: 0x1F600 leaves 0xF600, whose upper bits 0x3D and lower ten
            // bits 0x200 give D83D DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

// A unit in the middle of a surrogate pair gives the offset after the whole character, because u
// steps over both halves at once.
size_t String::byteOffset(int32_t unit) const {
    if (isAscii()) return static_cast<size_t>(unit);
    std::string_view s = view();
    size_t i = 0;
    for (int32_t u = 0; u < unit && i < s.size();) {
        char32_t cp = decode(s, i);
        u += cp >= 0x10000 ? 2 : 1;
    }
    return i;
}

int32_t String::charCodeAt(int32_t i) const {
    if (i < 0 || i >= length()) return -1;
    if (isAscii()) return static_cast<unsigned char>(view()[i]);
    std::string_view s = view();
    size_t b = 0;
    for (int32_t u = 0; b < s.size();) {
        char32_t cp = decode(s, b);
        int32_t w = cp >= 0x10000 ? 2 : 1;
        // Unit i belongs to this character. For a pair, i == u asks for the high half and
        // otherwise for the low one.
        if (i < u + w) {
            if (w == 1) return static_cast<int32_t>(cp);
            cp -= 0x10000;
            return i == u ? static_cast<int32_t>(0xD800 + (cp >> 10)) : static_cast<int32_t>(0xDC00 + (cp & 0x3FF));
        }
        u += w;
    }
    return -1;
}

// Out of range gives empty text, not null. Half of a surrogate pair comes back as U+FFFD, whereas
// charCodeAt returns the half itself.
String String::charAt(int32_t i) const {
    int32_t c = charCodeAt(i);
    return c < 0 ? String("") : substr(i, 1);
}

String String::substr(int32_t start, int32_t len) const {
    int32_t n = length();
    // A negative start counts from the end: with length 5, substr(-2, 1) takes units [3, 4).
    if (start < 0) start = std::max(0, n + start);
    if (start > n) start = n;
    // len is compared with what remains, since start + len could overflow for a large len.
    int32_t end = len < 0 || len > n - start ? n : start + len;
    return substring(start, end);
}

String String::substring(int32_t start, int32_t end) const {
    int32_t n = length();
    start = std::clamp(start, 0, n);
    end = std::clamp(end, 0, n);
    if (start > end) std::swap(start, end);
    if (isAscii()) return String(view().substr(start, end - start));
    // Cutting through a surrogate pair leaves half a character, which has no UTF-8 form: go through UTF-16.
    std::u16string u = toUtf16();
    return fromUtf16(std::u16string_view(u).substr(start, end - start));
}

int32_t String::indexOf(const String& needle, int32_t start) const {
    if (isNull() || needle.isNull()) return -1;
    start = std::clamp(start, 0, length());
    // Searching bytes is enough: both texts are valid UTF-8, where a match cannot begin inside a
    // character.
    size_t at = view().find(needle.view(), byteOffset(start));
    if (at == std::string_view::npos) return -1;
    // The bytes before the match are measured to get units: in "é=" the '=' is at byte 2 but at
    // index 1.
    return isAscii() ? static_cast<int32_t>(at) : String(view().substr(0, at)).length();
}

// The last match, converted to units as in indexOf; an empty needle is found at length().
int32_t String::lastIndexOf(const String& needle) const {
    if (isNull() || needle.isNull()) return -1;
    size_t at = view().rfind(needle.view());
    if (at == std::string_view::npos) return -1;
    return isAscii() ? static_cast<int32_t>(at) : String(view().substr(0, at)).length();
}

std::vector<String> String::split(const String& delimiter) const {
    std::vector<String> out;
    std::string_view s = view(), d = delimiter.view();
    // An empty or null delimiter cuts the text into single UTF-16 units, and empty text then gives
    // no pieces.
    if (d.empty()) {
        for (int32_t i = 0; i < length(); ++i) out.push_back(substr(i, 1));
        return out;
    }
    size_t pos = 0;
    for (size_t at; (at = s.find(d, pos)) != std::string_view::npos; pos = at + d.size()) out.emplace_back(s.substr(pos, at - pos));
    // The rest after the last delimiter is added even when empty, so "a," gives "a" and "", and
    // text without the delimiter gives one piece.
    out.emplace_back(s.substr(pos));
    return out;
}

// Changes only a to z. Bytes of multi-byte characters lie outside that range, so the text stays
// valid and its length the same. Null stays null.
String String::toUpperCase() const {
    if (isNull()) return *this;
    std::string s(view());
    for (char& c : s) if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return String(std::string_view(s));
}

String String::toLowerCase() const {
    if (isNull()) return *this;
    std::string s(view());
    for (char& c : s) if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return String(std::string_view(s));
}

}  // namespace rt
