#pragma once
// The storage block of byte buffers: growable, zero-filled, shared by reference between buffers.
#include <cstdint>
#include <vector>

#include "plat/utils/LayoutField.h"
#include "runtime/Object.h"

namespace plat::utils {

class BytesData : public rt::Object {
public:
    BytesData() = default;
    explicit BytesData(std::size_t size) : bytes(size) {}
    explicit BytesData(std::vector<std::uint8_t> v) : bytes(std::move(v)) {}

    std::int32_t size() const noexcept { return static_cast<std::int32_t>(bytes.size()); }
    std::uint8_t* data() noexcept { return bytes.data(); }
    const std::uint8_t* data() const noexcept { return bytes.data(); }

    // The byte at i; 0 outside the block (a negative i included).
    std::int32_t get(std::int32_t i) const noexcept {
        return static_cast<std::uint32_t>(i) < bytes.size() ? bytes[static_cast<std::uint32_t>(i)] : 0;
    }
    // Stores the low 8 bits of v at i, growing the block (zero-filled) to hold i; a negative i stores
    // nothing. Growing moves the block: addresses taken before are stale, and the layout epoch says so.
    void set(std::int32_t i, std::int32_t v) {
        if (i < 0) return;
        auto u = static_cast<std::uint32_t>(i);
        if (u >= bytes.size()) grow(static_cast<std::size_t>(u) + 1);
        bytes[u] = static_cast<std::uint8_t>(v);
    }
    // Grows the block (zero-filled) to at least n bytes.
    void ensure(std::size_t n) {
        if (bytes.size() < n) grow(n);
    }

    // Sized at construction; afterwards only set and ensure change its size.
    std::vector<std::uint8_t> bytes;

private:
    void grow(std::size_t n) {
        bytes.resize(n);
        LayoutEpoch::raise();
    }
};

}  // namespace plat::utils
