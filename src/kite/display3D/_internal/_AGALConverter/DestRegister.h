#pragma once
// The destination field of an AGAL token (32 bits): register number, write mask and register type.
#include <cstdint>
#include <optional>
#include <string_view>

#include "kite/display3D/_internal/_AGALConverter/ProgramType.h"
#include "runtime/String.h"

namespace kite::display3D::_internal::_AGALConverter {

struct DestRegister {
    int32_t mask = 0;
    int32_t n = 0;
    std::optional<ProgramType> programType;
    int32_t type = 0;

    // n = bits 0-15, mask = bits 16-19, type = bits 24-27; never fails.
    static DestRegister parse(uint32_t v, std::optional<ProgramType> programType);
    // "." and the written components, in the order x, y, z, w.
    rt::String getWriteMask() const;
    // The GLSL name (outputs as gl_Position or gl_FragColor), with the write mask unless all four are
    // written. IllegalOperationError "Invalid data!" for a type without a name.
    rt::String toGLSL(bool withMask = true) const;

    static void registerClass();
};

}  // namespace kite::display3D::_internal::_AGALConverter

template <>
struct rt::Boxable<kite::display3D::_internal::_AGALConverter::DestRegister> {
    static constexpr std::string_view name = "kite.display3D._internal._AGALConverter.DestRegister";
};
