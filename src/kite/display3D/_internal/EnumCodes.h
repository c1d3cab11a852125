#pragma once
// The enumerations of the GPU context and of its shaders: integer codes numbered in the order of their
// string forms, code i being forms[i]. A field of such a type holds a code or no value (an empty optional).
// By name a code is any whole number (3.0 reads as 3) and anything else is none: registerCodeEnum in
// CodeNames.h registers them so.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "runtime/Dynamic.h"

namespace kite::display3D::_internal {

using Code = std::optional<int32_t>;

// The code whose string form is exactly `text` (case-sensitive); none for null or any other text.
inline Code codeOfName(std::span<const std::string_view> forms, const rt::String& text) {
    if (text.isNull()) return std::nullopt;
    for (size_t i = 0; i < forms.size(); ++i)
        if (forms[i] == text.view()) return static_cast<int32_t>(i);
    return std::nullopt;
}

// The string form of `code`; a null string for none or a code outside the table.
inline rt::String nameOfCode(std::span<const std::string_view> forms, Code code) {
    if (!code || *code < 0 || static_cast<size_t>(*code) >= forms.size()) return rt::String();
    return rt::String(forms[static_cast<size_t>(*code)]);
}

}  // namespace kite::display3D::_internal
