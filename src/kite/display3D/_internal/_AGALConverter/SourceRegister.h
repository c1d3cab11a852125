#pragma once
// A source field of an AGAL token (64 bits): register, swizzle and, for indirect addressing, the index
// register and its component. `sourceMask` is not in the field: it says which swizzle selectors are written.
#include <cstdint>
#include <optional>
#include <string_view>

#include "kite/display3D/_internal/_AGALConverter/ProgramType.h"
#include "runtime/String.h"

namespace kite::display3D::_internal::_AGALConverter {

struct SourceRegister {
    int32_t d = 0;
    int32_t itype = 0;
    int32_t n = 0;
    int32_t o = 0;
    std::optional<ProgramType> programType;
    int32_t q = 0;
    int32_t s = 0;
    int32_t sourceMask = 0;
    int32_t type = 0;

    // n = bits 0-15, o = 16-23, s = 24-31, type = 32-35, itype = 40-43, q = 48-49, d = bit 63.
    static SourceRegister parse(uint64_t v, std::optional<ProgramType> programType, int32_t sourceMask);
    // The operand's GLSL text: the register (offset added to its number, or to the index of an indirect
    // read) and, when asked, "." and the selectors of the mask's components. IllegalOperationError
    // "Invalid data!" for a type, or an index type, without a name.
    rt::String toGLSL(bool withSwizzle = true, int32_t offset = 0) const;

    static void registerClass();
};

}  // namespace kite::display3D::_internal::_AGALConverter

template <>
struct rt::Boxable<kite::display3D::_internal::_AGALConverter::SourceRegister> {
    static constexpr std::string_view name = "kite.display3D._internal._AGALConverter.SourceRegister";
};
