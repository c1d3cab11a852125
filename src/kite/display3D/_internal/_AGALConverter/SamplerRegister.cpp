/*
 * Unpacks the sampler field of a texture instruction and translates it into the two things a draw
 * needs: the sampler's GLSL name and a SamplerState in the context's own codes. Parsing accepts
 * any bits; unsupported settings are refused only when the state is built, so a field can be
 * parsed and named even if its settings cannot be applied.
 */
#include "kite/display3D/_internal/_AGALConverter/SamplerRegister.h"

#include <string>

#include "kite/display/_internal/SamplerState.h"
#include "kite/display3D/_internal/AGALConverter.h"
#include "kite/display3D/_internal/_AGALConverter/FieldNumber.h"
#include "kite/errors/IllegalOperationError.h"
#include "runtime/ClassBuilder.h"

namespace kite::display3D::_internal::_AGALConverter {

SamplerRegister SamplerRegister::parse(uint64_t v, std::optional<ProgramType> programType) {
    SamplerRegister r;
    // The settings are four bits each, from the top of the field down; only the bias takes eight
    // bits and the number sixteen.
    r.f = static_cast<int32_t>((v >> 60) & 0xF);
    r.m = static_cast<int32_t>((v >> 56) & 0xF);
    r.w = static_cast<int32_t>((v >> 52) & 0xF);
    r.s = static_cast<int32_t>((v >> 48) & 0xF);
    r.d = static_cast<int32_t>((v >> 44) & 0xF);
    r.t = static_cast<int32_t>((v >> 40) & 0xF);
    r.type = static_cast<int32_t>((v >> 32) & 0xF);
    r.b = static_cast<int32_t>((v >> 16) & 0xFF);
    r.n = static_cast<int32_t>(v & 0xFFFF);
    r.programType = programType;
    return r;
}

rt::String SamplerRegister::toGLSL() const {
    std::string s(AGALConverter::prefixFromType(type, programType).view());
    s += std::to_string(n);
    return rt::String(s);
}

rt::Ref<display::_internal::SamplerState> SamplerRegister::toSamplerState() const {
    // Codes of the context's enumerations: filter LINEAR 4, NEAREST 5; mip MIPLINEAR 0, MIPNEAREST 1,
    // MIPNONE 2; wrap CLAMP 0, REPEAT 2. Anything the GL side cannot apply is refused, in this order,
    // naming the setting and its code.
    auto refuse = [this](const char* setting, int32_t code) {
        errors::throwNew<errors::IllegalOperationError>(rt::String(
            "Unsupported " + std::string(setting) + " " + std::to_string(code) + " of sampler " + std::to_string(n)));
    };
    int32_t filter = 0, mip = 0, wrap = 0;
    // The field's codes differ from the context's, so each is mapped by hand: filter 0 becomes 5
    // and filter 1 becomes 4.
    if (f == 0) filter = 5;
    else if (f == 1) filter = 4;
    else refuse("filter", f);
    // The mip codes run in the opposite direction: 0, 1, 2 become 2, 1, 0.
    if (m == 0) mip = 2;
    else if (m == 1) mip = 1;
    else if (m == 2) mip = 0;
    else refuse("mip filter", m);
    if (w == 0) wrap = 0;
    else if (w == 1) wrap = 2;
    else refuse("wrap", w);
    // The bias is a signed byte in eighths, so the cast to int8_t must come before the
    // multiplication: 0xF8 is -8 and gives -1.0, where an unsigned reading would give 31.0. The
    // range is -16 to 15.875.
    double bias = static_cast<int8_t>(static_cast<uint8_t>(b)) * 0.125;
    // Bits 2 and 0 of s are passed on as separate flags; s = 5 sets both.
    return rt::make<display::_internal::SamplerState>(wrap, filter, mip, bias, (s & 4) != 0, (s & 1) != 0, t == 2);
}

void SamplerRegister::registerClass() {
    rt::ClassBuilder<SamplerRegister>("kite.display3D._internal._AGALConverter.SamplerRegister")
        .constructor<>()
        .field("b", &SamplerRegister::b)
        .field("d", &SamplerRegister::d)
        .field("f", &SamplerRegister::f)
        .field("m", &SamplerRegister::m)
        .field("n", &SamplerRegister::n)
        .field("programType", &SamplerRegister::programType)
        .field("s", &SamplerRegister::s)
        .field("t", &SamplerRegister::t)
        .field("type", &SamplerRegister::type)
        .field("w", &SamplerRegister::w)
        .staticMethod("parse", [](double v, std::optional<ProgramType> t) { return parse(fieldFromNumber(v), t); })
        .method("toGLSL", &SamplerRegister::toGLSL)
        .method("toSamplerState", &SamplerRegister::toSamplerState);
}

}  // namespace kite::display3D::_internal::_AGALConverter
