#pragma once
// Packed 32-bit colours named by their channel order from the most significant byte: RGBA, ARGB, BGRA.
// Each is a plain uint32_t wrapper, inline and allocation-free, for per-pixel loops. Premultiplication
// goes through the shared tables alpha16_ (i × 65536 / 255 rounded up) and clamp_ (0–254, then 255 up
// to index 510). The scratch values a16 and unmult are per thread, so decodes on workers do not race.
#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "plat/utils/TypedArray.h"

namespace plat::math {

// Pixel format codes of image buffers; the byte order of one pixel in memory.
enum class PixelFormat : int32_t { RGBA32 = 0, ARGB32 = 1, BGRA32 = 2 };

namespace detail {

constexpr std::array<uint32_t, 256> makeAlpha16() {
    std::array<uint32_t, 256> t{};
    for (int i = 0; i < 256; ++i) {
        double v = i * 257.00392156862745;
        auto f = static_cast<uint32_t>(v);
        t[i] = static_cast<double>(f) < v ? f + 1 : f;  // ceiling
    }
    return t;
}

constexpr std::array<uint8_t, 511> makeClamp() {
    std::array<uint8_t, 511> t{};
    for (int i = 0; i < 511; ++i) t[i] = static_cast<uint8_t>(i < 255 ? i : 255);
    return t;
}

// Byte offsets of red, green, blue and alpha within a pixel of each format.
struct Offsets {
    int r, g, b, a;
};
constexpr Offsets offsetsOf(PixelFormat f) {
    switch (f) {
        case PixelFormat::ARGB32: return {1, 2, 3, 0};
        case PixelFormat::BGRA32: return {2, 1, 0, 3};
        default: return {0, 1, 2, 3};
    }
}

constexpr uint32_t bswap(uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
}

// Shared by the three colour types. R, G, B, A are the bit shifts of each channel.
template <class Self, int R, int G, int B, int A>
class Packed {
public:
    uint32_t value = 0;

    constexpr Packed() = default;
    constexpr explicit Packed(uint32_t v) : value(v) {}
    constexpr operator uint32_t() const { return value; }

    constexpr int32_t get_r() const { return static_cast<int32_t>((value >> R) & 255); }
    constexpr int32_t get_g() const { return static_cast<int32_t>((value >> G) & 255); }
    constexpr int32_t get_b() const { return static_cast<int32_t>((value >> B) & 255); }
    constexpr int32_t get_a() const { return static_cast<int32_t>((value >> A) & 255); }
    constexpr int32_t set_r(int32_t v) { return put<R>(v); }
    constexpr int32_t set_g(int32_t v) { return put<G>(v); }
    constexpr int32_t set_b(int32_t v) { return put<B>(v); }
    constexpr int32_t set_a(int32_t v) { return put<A>(v); }

    // Each argument masked to its low 8 bits, in the type's own order.
    static constexpr Self create(int32_t c0, int32_t c1, int32_t c2, int32_t c3) {
        return Self((static_cast<uint32_t>(c0 & 255) << 24) | (static_cast<uint32_t>(c1 & 255) << 16) |
                    (static_cast<uint32_t>(c2 & 255) << 8) | static_cast<uint32_t>(c3 & 255));
    }
    constexpr void set(int32_t c0, int32_t c1, int32_t c2, int32_t c3) { value = create(c0, c1, c2, c3).value; }

    void multiplyAlpha();

    // Sets this colour from elements offset to offset + 3 of the view in the given format, then
    // unpremultiplies when asked. Like every element access of a typed array, unchecked: the caller
    // keeps the four elements inside the view.
    void readUInt8(const utils::UInt8Array& data, int32_t offset, PixelFormat format = PixelFormat::RGBA32,
                   bool premultiplied = false) {
        assert(offset >= 0 && offset + 4 <= data.get_length());
        readUInt8(data->data(), static_cast<size_t>(offset), format, premultiplied);
    }
    // Premultiplies this colour in place when asked, then writes its four channels to elements offset to
    // offset + 3 of the view in the given format (unchecked, as readUInt8).
    void writeUInt8(const utils::UInt8Array& data, int32_t offset, PixelFormat format = PixelFormat::RGBA32,
                    bool premultiplied = false) {
        assert(offset >= 0 && offset + 4 <= data.get_length());
        writeUInt8(data->data(), static_cast<size_t>(offset), format, premultiplied);
    }

    // The same over raw pixel memory, for the pixel loops: the four bytes at data + offset. The caller
    // guarantees four readable bytes there.
    void readUInt8(const uint8_t* data, size_t offset, PixelFormat format = PixelFormat::RGBA32,
                   bool premultiplied = false) {
        const Offsets o = offsetsOf(format);
        const uint8_t* p = data + offset;
        value = (static_cast<uint32_t>(p[o.r]) << R) | (static_cast<uint32_t>(p[o.g]) << G) |
                (static_cast<uint32_t>(p[o.b]) << B) | (static_cast<uint32_t>(p[o.a]) << A);
        if (premultiplied) static_cast<Self*>(this)->unmultiplyAlpha();
    }
    void writeUInt8(uint8_t* data, size_t offset, PixelFormat format = PixelFormat::RGBA32,
                    bool premultiplied = false) {
        if (premultiplied) multiplyAlpha();
        const Offsets o = offsetsOf(format);
        uint8_t* p = data + offset;
        p[o.r] = static_cast<uint8_t>(get_r());
        p[o.g] = static_cast<uint8_t>(get_g());
        p[o.b] = static_cast<uint8_t>(get_b());
        p[o.a] = static_cast<uint8_t>(get_a());
    }

    // The factor of this type's last multiplyAlpha / unmultiplyAlpha on this thread.
    static inline thread_local int32_t a16 = 0;
    static inline thread_local double unmult = 0;

protected:
    template <int S>
    constexpr int32_t put(int32_t v) {
        value = (value & ~(255u << S)) | (static_cast<uint32_t>(v & 255) << S);
        return v;
    }
    constexpr void channels(uint32_t r, uint32_t g, uint32_t b) {
        value = (value & (255u << A)) | (r << R) | (g << G) | (b << B);
    }
};

}  // namespace detail

class ARGB;
class BGRA;

class RGBA : public detail::Packed<RGBA, 24, 16, 8, 0> {
public:
    using Packed::Packed;
    // A colour in another order converts to this one.
    constexpr RGBA(const ARGB& c);
    constexpr RGBA(const BGRA& c);

    static constexpr std::array<uint32_t, 256> alpha16_ = detail::makeAlpha16();
    static constexpr std::array<uint8_t, 511> clamp_ = detail::makeClamp();

    // Rounds c × 255 / alpha half up (through the double product) and limits it through clamp_; an index
    // past the table's end gives 255 as well.
    void unmultiplyAlpha() {
        uint32_t a = value & 255;
        if (a == 0 || a == 255) return;
        const double k = 255.0 / a;
        unmult = k;
        channels(unmul(get_r(), k), unmul(get_g(), k), unmul(get_b(), k));
    }

    static constexpr RGBA fromARGB_(uint32_t v) { return RGBA((v << 8) | (v >> 24)); }
    static constexpr RGBA fromBGRA_(uint32_t v) { return RGBA(detail::bswap(v >> 8) | (v & 255)); }

private:
    // The product is not negative, so truncation is the floor.
    static uint32_t unmul(int32_t c, double k) {
        auto i = static_cast<uint32_t>(c * k + 0.5);
        return clamp_[i > 510 ? 510 : i];
    }
};

class ARGB : public detail::Packed<ARGB, 16, 8, 0, 24> {
public:
    using Packed::Packed;
    constexpr ARGB(const RGBA& c);
    constexpr ARGB(const BGRA& c);

    // Truncates c × 255 / alpha; a channel above its alpha gives 255.
    void unmultiplyAlpha() {
        uint32_t a = value >> 24;
        if (a == 0 || a == 255) return;
        const double k = 255.0 / a;
        unmult = k;
        channels(unmul(get_r(), k), unmul(get_g(), k), unmul(get_b(), k));
    }

    static constexpr ARGB fromRGBA_(uint32_t v) { return ARGB((v << 24) | (v >> 8)); }
    static constexpr ARGB fromBGRA_(uint32_t v) { return ARGB(detail::bswap(v)); }

private:
    static uint32_t unmul(int32_t c, double k) {
        auto v = static_cast<uint32_t>(c * k);  // not negative: truncation is the floor
        return v > 255 ? 255 : v;
    }
};

class BGRA : public detail::Packed<BGRA, 8, 16, 24, 0> {
public:
    using Packed::Packed;
    constexpr BGRA(const RGBA& c);
    constexpr BGRA(const ARGB& c);

    // Truncates c × 255 / alpha; a channel above its alpha gives 255.
    void unmultiplyAlpha() {
        uint32_t a = value & 255;
        if (a == 0 || a == 255) return;
        const double k = 255.0 / a;
        unmult = k;
        channels(unmul(get_r(), k), unmul(get_g(), k), unmul(get_b(), k));
    }

    static constexpr BGRA fromARGB_(uint32_t v) { return BGRA(detail::bswap(v)); }
    static constexpr BGRA fromRGBA_(uint32_t v) { return BGRA(detail::bswap(v >> 8) | (v & 255)); }

private:
    static uint32_t unmul(int32_t c, double k) {
        auto v = static_cast<uint32_t>(c * k);  // not negative: truncation is the floor
        return v > 255 ? 255 : v;
    }
};

constexpr RGBA::RGBA(const ARGB& c) : Packed(fromARGB_(c.value)) {}
constexpr RGBA::RGBA(const BGRA& c) : Packed(fromBGRA_(c.value)) {}
constexpr ARGB::ARGB(const RGBA& c) : Packed(fromRGBA_(c.value)) {}
constexpr ARGB::ARGB(const BGRA& c) : Packed(fromBGRA_(c.value)) {}
constexpr BGRA::BGRA(const RGBA& c) : Packed(fromRGBA_(c.value)) {}
constexpr BGRA::BGRA(const ARGB& c) : Packed(fromARGB_(c.value)) {}

// Alpha 0 clears the colour, 255 leaves it; otherwise each colour channel becomes c × alpha16_[a] >> 16.
template <class Self, int R, int G, int B, int A>
inline void detail::Packed<Self, R, G, B, A>::multiplyAlpha() {
    uint32_t a = (value >> A) & 255;
    if (a == 0) {
        value = 0;
        return;
    }
    if (a == 255) return;
    a16 = static_cast<int32_t>(RGBA::alpha16_[a]);
    auto f = static_cast<uint32_t>(a16);
    channels((get_r() * f) >> 16, (get_g() * f) >> 16, (get_b() * f) >> 16);
}

// Registers RGBA, ARGB and BGRA for reflection: static operations over a 32-bit integer.
void registerColorClasses();

}  // namespace plat::math
