#pragma once
// Turns one AGAL program (byte code) into GLSL text for the GL context, and reports the sampler settings
// that its texture reads ask for.
#include <cstdint>
#include <optional>
#include <vector>

#include "kite/display/_internal/SamplerState.h"
#include "kite/display3D/_internal/_AGALConverter/ProgramType.h"
#include "runtime/Object.h"
#include "runtime/String.h"

namespace kite::utils {
class ByteArrayData;
}

namespace kite::display3D::_internal {

class AGALConverter {
public:
    using SamplerStates = std::vector<rt::Ref<display::_internal::SamplerState>>;

    // Unset until the first conversion that reaches the header text reads the GL version: true gives
    // GLSL ES 1.00 with a precision block, false GLSL 1.20. A value set beforehand is kept.
    static std::optional<bool> limitedProfile;

    // The GLSL name prefix of a register type; IllegalOperationError "Invalid data!" above 5.
    static rt::String prefixFromType(int32_t type, std::optional<_AGALConverter::ProgramType> programType);
    // Two unsigned 32-bit values in the array's byte order, the first the low word.
    static uint64_t readUInt64(utils::ByteArrayData& byteArray);
    // The GLSL text of the program in `agal`. When `samplerStates` is given, element k becomes the state
    // that the last `tex` of sampler k asks for (growing the list as needed). Throws IllegalOperationError
    // for data it cannot translate, EOFError when the data ends inside the header or a token.
    static rt::String convertToGLSL(utils::ByteArrayData& agal, SamplerStates* samplerStates);

    static void registerClass();
};

}  // namespace kite::display3D::_internal
