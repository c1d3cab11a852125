/*
 * Converts between names and codes by linear search, a name's index being its code: for the names
 * A and B, 1 gives B, while 1.5, 2 and a null all find nothing.
 */
#include "kite/display/_internal/CodeNames.h"


namespace kite::display::_internal {

std::optional<int32_t> codeFromString(std::span<const std::string_view> names, const rt::String& text) {
    if (text.isNull()) return std::nullopt;
    for (size_t k = 0; k < names.size(); ++k)
        if (names[k] == text.view()) return static_cast<int32_t>(k);
    return std::nullopt;
}

rt::String codeToString(std::span<const std::string_view> names, const rt::Dynamic& value) {
    if (!value.isNumber()) return rt::String();
    double n = value.toNumber();
    for (size_t k = 0; k < names.size(); ++k)
        if (n == static_cast<double>(k)) return rt::String(names[k]);
    return rt::String();
}

}  // namespace kite::display::_internal
