#pragma once
// The two kinds of AGAL program, as the converter tells them apart.
#include <string_view>

#include "runtime/ByNameTraits.h"

namespace kite::display3D::_internal::_AGALConverter {

enum class ProgramType { VERTEX, FRAGMENT };

}  // namespace kite::display3D::_internal::_AGALConverter

template <>
struct rt::EnumNames<kite::display3D::_internal::_AGALConverter::ProgramType> {
    static constexpr std::string_view name = "kite.display3D._internal._AGALConverter.ProgramType";
    static constexpr std::string_view values[] = {"VERTEX", "FRAGMENT"};
};
