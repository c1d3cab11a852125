#pragma once
// The GLSL statement of one AGAL token, and the registers it uses.
#include <cstdint>
#include <string>

#include "kite/display3D/_internal/AGALConverter.h"

namespace kite::display3D::_internal {

class RegisterMap;

struct AGALToken {
    uint32_t opcode = 0;
    uint32_t dest = 0;
    uint64_t source1 = 0;
    uint64_t source2 = 0;
};

// Appends the token's statement to `body` and records its registers in `map`; for `tex` also sets the
// sampler's state in `samplerStates` when there is a list. IllegalOperationError "Opcode " and the number
// for an opcode without a translation, "Invalid data!" for a register it cannot name or hold, and a message
// naming the operand for what GLSL cannot express: a register its slot cannot hold (a destination the
// program may not write, a source it may not read, a sampler slot without a sampler, an index or a matrix
// of the wrong kind), a write mask that is empty or passes the components of the value, matrix rows past
// the last register, and `kil` or `tex` in a vertex program.
void translateToken(const AGALToken& token, _AGALConverter::ProgramType programType, RegisterMap& map,
                    std::string& body, AGALConverter::SamplerStates* samplerStates);

}  // namespace kite::display3D::_internal
