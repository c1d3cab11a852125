/*
 * Names the ways a register can be declared; samplers are split by shape and by whether they carry
 * alpha, and a vector array is kept apart from a single vector.
 */
#pragma once
// How a program uses a register, which decides its GLSL declaration.
#include <string_view>

#include "runtime/ByNameTraits.h"

namespace kite::display3D::_internal::_AGALConverter {

enum class RegisterUsage {
    UNUSED,
    VECTOR_4,
    MATRIX_4_4,
    SAMPLER_2D,
    SAMPLER_2D_ALPHA,
    SAMPLER_CUBE,
    SAMPLER_CUBE_ALPHA,
    VECTOR_4_ARRAY
};

}  // namespace kite::display3D::_internal::_AGALConverter

// The names follow the enumerators one for one, so a new enumerator needs its name at the same
// position.
template <>
struct rt::EnumNames<kite::display3D::_internal::_AGALConverter::RegisterUsage> {
    static constexpr std::string_view name = "kite.display3D._internal._AGALConverter.RegisterUsage";
    static constexpr std::string_view values[] = {"UNUSED",           "VECTOR_4",     "MATRIX_4_4",
                                                  "SAMPLER_2D",       "SAMPLER_2D_ALPHA", "SAMPLER_CUBE",
                                                  "SAMPLER_CUBE_ALPHA", "VECTOR_4_ARRAY"};
};
