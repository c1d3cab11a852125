#pragma once
// Immutable, nullable text. UTF-8 inside, so it views as std::string_view for free; lengths, indices
// and character codes count UTF-16 code units, which is what the system's text rules are written in.
#include <atomic>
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

class String {
public:
    String() noexcept = default;                  // null
    String(std::nullptr_t) noexcept {}            // null
    String(const char* s);                        // null when s is null
    String(std::string_view s);
    String(const std::string& s) : String(std::string_view(s)) {}
    String(const String& o) noexcept : rep_(o.rep_) { retain(); }
    String(String&& o) noexcept : rep_(o.rep_) { o.rep_ = nullptr; }
    ~String() { release(); }
    String& operator=(String o) noexcept { std::swap(rep_, o.rep_); return *this; }

    static String fromUtf16(std::u16string_view s);
    static String fromCharCode(int32_t code);    // one UTF-16 unit (or a code point above 0xFFFF)
    static String concat(std::initializer_list<std::string_view> parts);
    // A string of `bytes` ASCII characters that `fill(char*)` writes in place, with no copy; every
    // byte written must be below 128. More than INT32_MAX bytes throws std::length_error.
    template <class Fill>
    static String ascii(size_t bytes, Fill&& fill) {
        String s = uninitializedAscii(bytes);
        fill(s.rep_->data);
        return s;
    }

    // Text written in place by a reader that learns its length as it goes (a file read): `fill(grow)`
    // asks `grow(n)` for room for n bytes, keeping those written before, and returns how many it wrote
    // into the last room. The bytes are then taken as the string_view constructor takes them (invalid
    // UTF-8 repaired the same way). More than INT32_MAX bytes throws std::length_error.
    static String written(const std::function<size_t(const std::function<char*(size_t)>&)>& fill);

    bool isNull() const noexcept { return rep_ == nullptr; }
    bool empty() const noexcept { return !rep_ || rep_->bytes == 0; }
    int32_t length() const noexcept { return rep_ ? rep_->units : 0; }
    bool isAscii() const noexcept { return !rep_ || rep_->ascii; }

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

    std::string_view view() const noexcept { return rep_ ? std::string_view(rep_->data, rep_->bytes) : std::string_view(); }
    const char* c_str() const noexcept { return rep_ ? rep_->data : ""; }
    std::string str() const { return std::string(view()); }
    std::u16string toUtf16() const;

    friend bool operator==(const String& a, const String& b) noexcept {
        if (a.rep_ == b.rep_) return true;
        if (!a.rep_ || !b.rep_) return false;
        return a.view() == b.view();
    }
    friend bool operator==(const String& a, std::string_view b) noexcept { return a.rep_ && a.view() == b; }
    friend bool operator==(const String& a, const char* b) noexcept { return b ? a == std::string_view(b) : a.isNull(); }
    // Code-unit order; for valid UTF-8 the byte order is the code point order, which matches it
    // except across surrogates, which no comparison in the system depends on.
    friend bool operator<(const String& a, const String& b) noexcept { return a.view() < b.view(); }
    friend String operator+(const String& a, const String& b);

private:
    friend class Dynamic;
    void retain() const noexcept { if (rep_) rep_->refs.fetch_add(1, std::memory_order_relaxed); }
    void release() noexcept;
    // The byte offset of unit i (i may equal length()); for non-ASCII text a walk from the start.
    size_t byteOffset(int32_t unit) const;
    static String uninitializedAscii(size_t bytes);

    detail::StrRep* rep_ = nullptr;
};

}  // namespace rt

template <>
struct std::hash<rt::String> {
    size_t operator()(const rt::String& s) const noexcept { return std::hash<std::string_view>()(s.view()); }
};
