/*
 * Splits the destination field of an AGAL instruction into its parts and writes them back as GLSL
 * text. Parsing only shifts and masks, so a type without a name goes unnoticed until the text is
 * built and AGALConverter looks up its prefix. The program type handed to the parse is kept
 * because the GLSL name depends on it.
 */
#include "kite/display3D/_internal/_AGALConverter/DestRegister.h"

#include <string>

#include "kite/display3D/_internal/AGALConverter.h"
#include "kite/errors/Error.h"
#include "kite/errors/IllegalOperationError.h"
#include "runtime/ClassBuilder.h"

namespace kite::display3D::_internal::_AGALConverter {

DestRegister DestRegister::parse(uint32_t v, std::optional<ProgramType> programType) {
    DestRegister r;
    r.type = static_cast<int32_t>((v >> 24) & 0xF);
    r.mask = static_cast<int32_t>((v >> 16) & 0xF);
    r.n = static_cast<int32_t>(v & 0xFFFF);
    r.programType = programType;
    return r;
}

rt::String DestRegister::getWriteMask() const {
    std::string s = ".";
    // Bit 0 stands for x and bit 3 for w: a mask of 5 gives ".xz", and a mask of 0 leaves a bare
    // ".".
    for (int i = 0; i < 4; ++i)
        if (mask & (1 << i)) s += "xyzw"[i];
    return rt::String(s);
}

rt::String DestRegister::toGLSL(bool withMask) const {
    std::string s;
    // Output registers map to a GLSL built-in, so their number is dropped.
    if (type == 3) {
        s = programType == ProgramType::VERTEX ? "gl_Position" : "gl_FragColor";
    } else {
        s = AGALConverter::prefixFromType(type, programType).view();
        s += std::to_string(n);
    }
    if (withMask && mask != 0xF) s += getWriteMask().view();
    return rt::String(s);
}

void DestRegister::registerClass() {
    rt::registerEnum<ProgramType>();
    rt::ClassBuilder<DestRegister>("kite.display3D._internal._AGALConverter.DestRegister")
        .constructor<>()
        .field("mask", &DestRegister::mask)
        .field("n", &DestRegister::n)
        .field("programType", &DestRegister::programType)
        .field("type", &DestRegister::type)
        .staticMethod("parse", &DestRegister::parse, rt::wrapInts)
        .method("getWriteMask", &DestRegister::getWriteMask)
        .method("toGLSL", &DestRegister::toGLSL, rt::defaults(true));
}

}  // namespace kite::display3D::_internal::_AGALConverter
