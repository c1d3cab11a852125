#pragma once
// A cursor over a fuzz input, shared by the targets that build their calls from the bytes. Every read is
// defined on an exhausted input: a byte reads as 0, a value wider than a byte takes the bytes that are
// left and zeros for the rest, a run of bytes stops at the end. Nothing reads outside [data, data + size).
// Targets keep their own value decoders (tables of extremes, scaled bytes) on top of these operations.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace fuzz {

class Input {
public:
    Input(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}

    size_t remaining() const { return static_cast<size_t>(end_ - p_); }
    bool empty() const { return p_ == end_; }

    uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
    bool flag() { return byte() & 1; }

    // One byte modulo `bound`, of the bound's type (0 for a bound of 0 or less): a count, an index, a code.
    template <class N>
    N below(N bound) {
        const uint8_t b = byte();
        return bound > 0 ? static_cast<N>(b % bound) : N{};
    }
    // A value in [lo, hi] from one byte (the first 256 values of a wider range).
    int32_t between(int32_t lo, int32_t hi) { return lo + below(hi - lo + 1); }
    // A double in [lo, hi) from one byte, in 256 even steps.
    double range(double lo, double hi) { return lo + byte() * ((hi - lo) / 256); }
    // One entry of a table.
    template <class T, size_t N>
    const T& pick(const T (&table)[N]) {
        return table[below(N)];
    }

    // sizeof(T) bytes as an integer or a floating-point value's bits, least significant byte first.
    template <class T>
    T take() {
        return value<T>(false);
    }
    // The same, most significant byte first.
    template <class T>
    T takeBigEndian() {
        return value<T>(true);
    }

    // The next `n` bytes (fewer at the end) as a view into the input.
    std::string_view bytes(size_t n) {
        n = std::min(n, remaining());
        std::string_view out(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        return out;
    }
    // A short run: its length, one byte modulo max + 1, comes first.
    std::string_view string(size_t max) { return bytes(below(max + 1)); }
    std::string_view rest() { return bytes(remaining()); }

private:
    template <class T>
    T value(bool bigEndian) {
        static_assert(std::is_arithmetic_v<T>);
        uint8_t raw[sizeof(T)] = {};
        const bool reversed = bigEndian == (std::endian::native == std::endian::little);
        for (size_t i = 0; i < sizeof(T); ++i) raw[reversed ? sizeof(T) - 1 - i : i] = byte();
        T out;
        std::memcpy(&out, raw, sizeof(T));
        return out;
    }

    const uint8_t* p_;
    const uint8_t* end_;
};

}  // namespace fuzz
