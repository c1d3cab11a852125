#pragma once
// The sampler field of a `tex` token (64 bits): sampler number, bias, format, dimension, flags, wrap,
// mip filter and filter.
#include <cstdint>
#include <optional>
#include <string_view>

#include "kite/display3D/_internal/_AGALConverter/ProgramType.h"
#include "runtime/Object.h"
#include "runtime/String.h"

namespace kite::display::_internal {
class SamplerState;
}

namespace kite::display3D::_internal::_AGALConverter {

struct SamplerRegister {
    int32_t b = 0;
    int32_t d = 0;
    int32_t f = 0;
    int32_t m = 0;
    int32_t n = 0;
    std::optional<ProgramType> programType;
    int32_t s = 0;
    int32_t t = 0;
    int32_t type = 0;
    int32_t w = 0;

    // n = bits 0-15, b = 16-23, type = 32-35, t = 40-43, d = 44-47, s = 48-51, w = 52-55, m = 56-59,
    // f = 60-63; never fails.
    static SamplerRegister parse(uint64_t v, std::optional<ProgramType> programType);
    // "sampler" and the number.
    rt::String toGLSL() const;
    // The sampling settings the field asks for; IllegalOperationError "Unsupported filter|mip filter|wrap
    // <code> of sampler <n>" for an anisotropic filter, a mip filter above 2 or a mixed wrap.
    rt::Ref<display::_internal::SamplerState> toSamplerState() const;

    static void registerClass();
};

}  // namespace kite::display3D::_internal::_AGALConverter

template <>
struct rt::Boxable<kite::display3D::_internal::_AGALConverter::SamplerRegister> {
    static constexpr std::string_view name = "kite.display3D._internal._AGALConverter.SamplerRegister";
};
