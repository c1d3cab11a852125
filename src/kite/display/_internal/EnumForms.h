#pragma once
// The two conversions that every display enumeration offers, over its table of string forms: the
// forms are listed in code order (code i is forms[i]) and compared exactly.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "runtime/String.h"

namespace kite::display::_internal {

template <class E, size_t N>
std::optional<E> enumFromString(const std::array<std::string_view, N>& forms, const rt::String& text) {
    if (text.isNull()) return std::nullopt;
    for (size_t i = 0; i < N; ++i)
        if (forms[i] == text.view()) return static_cast<E>(i);
    return std::nullopt;
}

template <class E, size_t N>
rt::String enumToString(const std::array<std::string_view, N>& forms, std::optional<E> value) {
    if (!value) return rt::String();
    auto code = static_cast<int64_t>(*value);
    if (code < 0 || code >= static_cast<int64_t>(N)) return rt::String();
    return rt::String(forms[static_cast<size_t>(code)]);
}

}  // namespace kite::display::_internal
