/*
 * Unpacks a source operand of an AGAL instruction and writes it as a GLSL expression, either a
 * plain register or an array element whose index is read from another register. The source mask
 * comes from the caller and limits how many swizzle letters are written, so the operand can match
 * the width its instruction needs.
 */
#include "kite/display3D/_internal/_AGALConverter/SourceRegister.h"

#include <string>

#include "kite/display3D/_internal/AGALConverter.h"
#include "kite/display3D/_internal/_AGALConverter/FieldNumber.h"
#include "runtime/ClassBuilder.h"

namespace kite::display3D::_internal::_AGALConverter {

SourceRegister SourceRegister::parse(uint64_t v, std::optional<ProgramType> programType, int32_t sourceMask) {
    SourceRegister r;
    r.d = static_cast<int32_t>((v >> 63) & 1);
    r.q = static_cast<int32_t>((v >> 48) & 3);
    r.itype = static_cast<int32_t>((v >> 40) & 0xF);
    r.type = static_cast<int32_t>((v >> 32) & 0xF);
    r.s = static_cast<int32_t>((v >> 24) & 0xFF);
    r.o = static_cast<int32_t>((v >> 16) & 0xFF);
    r.n = static_cast<int32_t>(v & 0xFFFF);
    r.sourceMask = sourceMask;
    r.programType = programType;
    return r;
}

rt::String SourceRegister::toGLSL(bool withSwizzle, int32_t offset) const {
    // An output register returns early: swizzle and offset have no effect on it.
    if (type == 3) return rt::String(programType == ProgramType::VERTEX ? "gl_Position" : "gl_FragColor");
    std::string swizzle;
    // 0xE4 holds the selectors 0, 1, 2, 3, which is plain xyzw, so with a full mask the swizzle
    // would change nothing and is left out.
    if (type != 5 && !(s == 0xE4 && sourceMask == 0xF)) {
        // Each selector takes two bits, lowest first. For s = 0x1B the selectors are 3, 2, 1, 0: a
        // full mask gives "wzyx", a mask of 3 gives "wz".
        for (int i = 0; i < 4; ++i)
            if (sourceMask & (1 << i)) swizzle += "xyzw"[(s >> (2 * i)) & 3];
    }
    std::string text(AGALConverter::prefixFromType(type, programType).view());
    if (d == 0) {
        // Widened to 64 bits so that adding the offset cannot overflow.
        text += std::to_string(static_cast<int64_t>(n) + offset);
    } else {
        // In an indirect read o numbers the array and n the index register. With o = 4, n = 0, q =
        // 1 and offset 2 the text is the array prefix, then "4[ int(", the index prefix, then
        // "0.y) +2]".
        text += std::to_string(o);
        text += "[ int(";
        text += AGALConverter::prefixFromType(itype, programType).view();
        text += std::to_string(n);
        text += '.';
        text += "xyzw"[q & 3];
        text += ") +";
        text += std::to_string(offset);
        text += ']';
    }
    if (withSwizzle && !swizzle.empty()) {
        text += '.';
        text += swizzle;
    }
    return rt::String(text);
}

void SourceRegister::registerClass() {
    rt::ClassBuilder<SourceRegister>("kite.display3D._internal._AGALConverter.SourceRegister")
        .constructor<>()
        .field("d", &SourceRegister::d)
        .field("itype", &SourceRegister::itype)
        .field("n", &SourceRegister::n)
        .field("o", &SourceRegister::o)
        .field("programType", &SourceRegister::programType)
        .field("q", &SourceRegister::q)
        .field("s", &SourceRegister::s)
        .field("sourceMask", &SourceRegister::sourceMask)
        .field("type", &SourceRegister::type)
        .staticMethod("parse", [](double v, std::optional<ProgramType> t, int32_t mask) {
            return parse(fieldFromNumber(v), t, mask);
        })
        .method("toGLSL", &SourceRegister::toGLSL, rt::defaults(true, 0));
}

}  // namespace kite::display3D::_internal::_AGALConverter
