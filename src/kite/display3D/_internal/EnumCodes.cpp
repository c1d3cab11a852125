/*
 * Converts between an enumeration's codes and its strings, a code being the index of its string in
 * the table passed in; a failed lookup gives an empty optional or a null string, never an error.
 */
#include "kite/display3D/_internal/EnumCodes.h"

#include <cmath>

namespace kite::display3D::_internal {

std::optional<int32_t> codeFromString(std::span<const char* const> strings, const rt::String& text) {
    if (text.isNull()) return std::nullopt;
    for (size_t i = 0; i < strings.size(); ++i)
        if (text.view() == strings[i]) return static_cast<int32_t>(i);
    return std::nullopt;
}

rt::String codeToString(std::span<const char* const> strings, const rt::Dynamic& value) {
    if (value.isInt()) {
        int32_t i = value.asInt();
        return i >= 0 && static_cast<size_t>(i) < strings.size() ? rt::String(strings[static_cast<size_t>(i)]) : rt::String();
    }
    if (!value.isDouble()) return rt::String();
    double d = value.toNumber();
    // The negated comparison also rejects NaN, which a plain d < 0 would let through. 2.0 gives
    // strings[2], while 2.5 fails the floor test.
    if (!(d >= 0) || d != std::floor(d) || d >= static_cast<double>(strings.size())) return rt::String();
    return rt::String(strings[static_cast<size_t>(d)]);
}

}  // namespace kite::display3D::_internal
