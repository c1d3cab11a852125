#pragma once
// The errors the AGAL-to-GLSL converter documents, shared by the targets that run it: its header
// checks, "Opcode " with an opcode it has no statement for, "Invalid data!" for a register it cannot
// name or hold, a register read two ways, sampler settings no state holds, and the operands GLSL cannot
// express, each named. An empty message is none of them.
#include <string_view>

#include "kite/errors/Error.h"

namespace fuzz {

inline bool documentedConverterError(const kite::errors::Error& e) {
    std::string_view name = e.name.view(), message = e.message.view();
    if (name == "EOFError") return e.errorID == 2030;
    if (name != "IllegalOperationError") return false;
    auto starts = [&](std::string_view prefix) { return message.substr(0, prefix.size()) == prefix; };
    if (message == "Magic value must be 0xA0, may not be AGAL" || message == "Version must be 1" ||
        message == "Shader type ID must be 0xA1" || message == "Invalid data!" ||
        message == "Cannot use register in multiple ways yet (mat4/vec4)" || message == "kil is for fragment programs only" ||
        message == "tex is for fragment programs only")
        return true;
    for (std::string_view prefix :
         {"Opcode ", "Unsupported filter ", "Unsupported mip filter ", "Unsupported wrap ", "Empty write mask on destination register ",
          "Write mask ", "Matrix registers ", "Attribute register ", "Constant register ", "Temporary register ",
          "Output register ", "Varying register ", "Sampler register "})
        if (starts(prefix)) return true;
    return false;
}

}  // namespace fuzz
