#pragma once
// Fuzz input as UTF-16 text: each byte one unit (markup stays readable), or with `pairs` each two bytes
// one unit, lone surrogates included.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

inline std::u16string units(const uint8_t* data, size_t size, bool pairs) {
    std::u16string out;
    if (pairs) {
        for (size_t i = 0; i + 1 < size; i += 2) out += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    } else {
        for (size_t i = 0; i < size; ++i) out += static_cast<char16_t>(data[i]);
    }
    return out;
}

}  // namespace fuzz
