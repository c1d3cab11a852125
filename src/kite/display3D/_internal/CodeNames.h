#pragma once
// Registers one of the code enumerations of EnumCodes.h by name: its `_Impl_` class with its constants,
// fromString and toString. Include only in .cpp files that register.
#include "kite/display3D/_internal/EnumCodes.h"
#include "runtime/ClassBuilder.h"

namespace kite::display3D::_internal {

// `constants[i]` is the constant name of code i; by name a code is any whole number, so 3.0 reads as 3.
// The string forms are reached through `Impl`'s own fromString and toString.
template <class Impl>
void registerCodeEnum(std::string_view className, std::span<const std::string_view> constants) {
    rt::ClassBuilder<Impl> b(className);
    for (size_t i = 0; i < constants.size(); ++i) b.staticConstant(constants[i], static_cast<int32_t>(i));
    b.staticMethod("fromString", &Impl::fromString, rt::onlyStrings).staticMethod("toString", &Impl::toString, rt::wholeInts);
}

}  // namespace kite::display3D::_internal
