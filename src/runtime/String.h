#pragma once
// Immutable, nullable text. UTF-8 inside, so it views as std::string_view for free; lengths, indices
// and character codes count UTF-16 code units, which is what the system's text rules are written in.
#include <atomic>
#include <bit>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

namespace detail {
struct StrRep {
    std::atomic<int32_t> refs;
    uint32_t bytes;   // UTF-8 length, without the terminating zero
    int32_t units;    // UTF-16 length
    bool ascii;       // every byte below 128: indices are byte offsets
    char data[1];
};
}  // namespace detail

// One word. Null is 0; text longer than kInlineMax bytes, or not ASCII, is a pointer to a counted
// StrRep (aligned, so bit 0 is clear). ASCII text of at most kInlineMax bytes lives in the word itself:
// bit 0 set, the byte length in bits 1-7 of the low byte, the bytes and their terminating zero in the
// other bytes, the rest zero. Every constructor keeps short ASCII text in place, so one text has one
// form and equal in-place strings have equal words. A view or c_str() of in-place text points into the
// String object: it lives as long as that object, not as long as the text.
class String {
public:
    using Word = uintptr_t;
    static constexpr size_t kInlineMax = sizeof(Word) - 2;

    String() noexcept = default;                  // null
    String(std::nullptr_t) noexcept {}            // null
    String(const char* s);                        // null when s is null
    String(std::string_view s);
    String(const std::string& s) : String(std::string_view(s)) {}
    String(const String& o) noexcept : w_(o.w_) { retain(); }
    String(String&& o) noexcept : w_(o.w_) { o.w_ = 0; }
    ~String() { release(); }
    String& operator=(String o) noexcept { std::swap(w_, o.w_); return *this; }

    static String fromUtf16(std::u16string_view s);
    static String fromCharCode(int32_t code);    // one UTF-16 unit (or a code point above 0xFFFF)
    static String concat(std::initializer_list<std::string_view> parts);
    // A string of `bytes` ASCII characters that `fill(char*)` writes in place, with no copy; every
    // byte written must be below 128. More than INT32_MAX bytes throws std::length_error.
    template <class Fill>
    static String ascii(size_t bytes, Fill&& fill) {
        String s = uninitializedAscii(bytes);
        fill(s.mutableData());
        return s;
    }

    // Text written in place by a reader that learns its length as it goes (a file read): `fill(grow)`
    // asks `grow(n)` for room for n bytes, keeping those written before, and returns how many it wrote
    // into the last room. The bytes are then taken as the string_view constructor takes them (invalid
    // UTF-8 repaired the same way). More than INT32_MAX bytes throws std::length_error.
    static String written(const std::function<size_t(const std::function<char*(size_t)>&)>& fill);

    bool isNull() const noexcept { return w_ == 0; }
    bool empty() const noexcept { return inPlace() ? inlineSize(w_) == 0 : !w_ || rep()->bytes == 0; }
    int32_t length() const noexcept {
        return inPlace() ? static_cast<int32_t>(inlineSize(w_)) : w_ ? rep()->units : 0;
    }
    bool isAscii() const noexcept { return inPlace() || !w_ || rep()->ascii; }

    // The UTF-16 unit at i, or -1 when i is out of range.
    int32_t charCodeAt(int32_t i) const;
    String charAt(int32_t i) const;
    // Units [start, start + len) clamped to the string; len < 0 means to the end.
    String substr(int32_t start, int32_t len = -1) const;
    // Units [start, end), arguments clamped and swapped when reversed.
    String substring(int32_t start, int32_t end) const;
    int32_t indexOf(const String& needle, int32_t start = 0) const;
    int32_t lastIndexOf(const String& needle) const;
    std::vector<String> split(const String& delimiter) const;
    String toUpperCase() const;
    String toLowerCase() const;
    bool startsWith(std::string_view prefix) const { return view().starts_with(prefix); }
    bool endsWith(std::string_view suffix) const { return view().ends_with(suffix); }

    // Valid while this String object lives (in-place text moves with the object).
    std::string_view view() const noexcept { return viewOf(w_); }
    const char* c_str() const noexcept { return inPlace() ? inlineData(w_) : w_ ? rep()->data : ""; }
    std::string str() const { return std::string(view()); }
    std::u16string toUtf16() const;
    // Equal for two Strings exactly when they share one representation: the same counted block, or
    // the same in-place text. A cheap test for "this very string again".
    Word identity() const noexcept { return w_; }

    friend bool operator==(const String& a, const String& b) noexcept {
        if (a.w_ == b.w_) return true;
        // One text has one form, so two in-place words that differ hold different text.
        if (!a.w_ || !b.w_ || (a.w_ & b.w_ & 1)) return false;
        return a.view() == b.view();
    }
    friend bool operator==(const String& a, std::string_view b) noexcept { return a.w_ && a.view() == b; }
    friend bool operator==(const String& a, const char* b) noexcept { return b ? a == std::string_view(b) : a.isNull(); }
    // Code-unit order; for valid UTF-8 the byte order is the code point order, which matches it
    // except across surrogates, which no comparison in the system depends on.
    friend bool operator<(const String& a, const String& b) noexcept { return a.view() < b.view(); }
    friend String operator+(const String& a, const String& b);

private:
    friend class Dynamic;
    // The byte offset of the in-place text within the word: after the tag byte, which is the low byte.
    static constexpr size_t kInlineOffset = std::endian::native == std::endian::little ? 1 : 0;

    bool inPlace() const noexcept { return w_ & 1; }
    detail::StrRep* rep() const noexcept { return reinterpret_cast<detail::StrRep*>(w_); }
    static size_t inlineSize(Word w) noexcept { return (w & 0xFF) >> 1; }
    // The in-place bytes of the word stored at w.
    static const char* inlineData(const Word& w) noexcept { return reinterpret_cast<const char*>(&w) + kInlineOffset; }
    // The bytes of the word stored at w, which may be in place there.
    static std::string_view viewOf(const Word& w) noexcept {
        if (w & 1) return std::string_view(inlineData(w), inlineSize(w));
        if (!w) return std::string_view();
        auto* r = reinterpret_cast<const detail::StrRep*>(w);
        return std::string_view(r->data, r->bytes);
    }
    // Word-level counting, for holders of a String's word (Dynamic): in-place words need none.
    static void retainWord(Word w) noexcept {
        if (w && !(w & 1)) reinterpret_cast<detail::StrRep*>(w)->refs.fetch_add(1, std::memory_order_relaxed);
    }
    static void releaseWord(Word w) noexcept {
        if (w && !(w & 1)) dropRep(reinterpret_cast<detail::StrRep*>(w));
    }
    static void dropRep(detail::StrRep* r) noexcept;
    // The word of ASCII text of at most kInlineMax bytes, in place.
    static Word inlineWord(std::string_view ascii) noexcept;
    // The word of arbitrary bytes, invalid UTF-8 replaced: in place when short ASCII.
    static Word makeWord(std::string_view bytes);
    // Gives up the word, with its reference, to the caller.
    Word leakWord() noexcept { Word w = w_; w_ = 0; return w; }
    // Takes over a word, with its reference.
    static String adoptWord(Word w) noexcept { String s; s.w_ = w; return s; }

    void retain() const noexcept { retainWord(w_); }
    void release() noexcept { releaseWord(w_); w_ = 0; }
    char* mutableData() noexcept { return inPlace() ? reinterpret_cast<char*>(&w_) + kInlineOffset : rep()->data; }
    // The byte offset of unit i (i may equal length()); for non-ASCII text a walk from the start.
    size_t byteOffset(int32_t unit) const;
    static String uninitializedAscii(size_t bytes);

    Word w_ = 0;
};

}  // namespace rt

template <>
struct std::hash<rt::String> {
    size_t operator()(const rt::String& s) const noexcept { return std::hash<std::string_view>()(s.view()); }
};
