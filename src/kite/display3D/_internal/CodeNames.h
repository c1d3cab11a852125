#pragma once
// The context's small enumerations are nullable integer codes numbered in the order of their string
// forms: code i is names[i]. These give the lookups both ways and register an enumeration's `_Impl_`
// class by name (its constants, fromString and toString). Include only in .cpp files that register.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "runtime/ClassBuilder.h"

namespace kite::display3D::_internal {

// The code whose string form is exactly `text` (case-sensitive); none for null or any other text.
inline std::optional<int32_t> codeOfName(std::span<const std::string_view> names, const rt::String& text) {
    if (text.isNull()) return std::nullopt;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == text.view()) return static_cast<int32_t>(i);
    return std::nullopt;
}

// The string form of `code`; a null string for none or a code outside the table.
inline rt::String nameOfCode(std::span<const std::string_view> names, std::optional<int32_t> code) {
    if (!code || *code < 0 || static_cast<size_t>(*code) >= names.size()) return rt::String();
    return rt::String(names[static_cast<size_t>(*code)]);
}

// `constants[i]` is the constant name of code i; by name a code is any whole number, so 3.0 reads as 3.
template <class Impl>
void registerCodeEnum(std::string_view className, std::span<const std::string_view> constants,
                      std::span<const std::string_view>) {
    rt::ClassBuilder<Impl> b(className);
    for (size_t i = 0; i < constants.size(); ++i) b.staticConstant(constants[i], static_cast<int32_t>(i));
    b.staticMethod("fromString", &Impl::fromString, rt::onlyStrings).staticMethod("toString", &Impl::toString, rt::wholeInts);
}

}  // namespace kite::display3D::_internal
