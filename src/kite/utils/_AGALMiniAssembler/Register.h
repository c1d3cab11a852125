#pragma once
// One register kind of the AGAL mini assembler: its prefix, description, type code, largest index (-1
// for none) and flags.
#include <cstdint>

#include "runtime/Object.h"
#include "runtime/String.h"

namespace kite::utils::_AGALMiniAssembler {

class Register : public rt::Object {
public:
    Register(rt::String name = {}, rt::String longName = {}, uint32_t emitCode = 0, int32_t range = 0,
             uint32_t flags = 0)
        : emitCode(emitCode), flags(flags), longName(std::move(longName)), name(std::move(name)), range(range) {}

    uint32_t emitCode = 0;
    uint32_t flags = 0;
    rt::String longName;
    rt::String name;
    int32_t range = 0;

    // [Register name="va", longName="vertex attribute", emitCode=0, range=7, flags=66], numbers unsigned.
    rt::String toString() const override;

    static void registerClass();
};

}  // namespace kite::utils::_AGALMiniAssembler
