#pragma once
// One opcode of the AGAL mini assembler: its mnemonic, operand count, code in the byte code and flags.
#include <cstdint>

#include "runtime/Object.h"
#include "runtime/String.h"

namespace kite::utils::_AGALMiniAssembler {

class OpCode : public rt::Object {
public:
    OpCode(rt::String name = {}, int32_t numRegister = 0, uint32_t emitCode = 0, uint32_t flags = 0)
        : emitCode(emitCode), flags(flags), name(std::move(name)), numRegister(numRegister) {}

    uint32_t emitCode = 0;
    uint32_t flags = 0;
    rt::String name;
    int32_t numRegister = 0;

    // [OpCode name="mov", numRegister=2, emitCode=0, flags=0]
    rt::String toString() const override;

    static void registerClass();
};

}  // namespace kite::utils::_AGALMiniAssembler
