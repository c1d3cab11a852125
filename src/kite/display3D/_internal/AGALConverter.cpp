/*
 * Translates AGAL byte code to GLSL in one pass over the tokens, then assembles the text around
 * the result. Each token is handed to translateToken, which appends a statement to the body and
 * records the registers it uses in a RegisterMap; the declarations are written from that map
 * afterwards. The choice between the two GLSL headers is cached in a static shared by all
 * conversions. Callers by name go through a wrapper that carries the sampler states between a
 * runtime array and the typed list.
 */
#include "kite/display3D/_internal/AGALConverter.h"

#include <string>

#include "kite/display/_internal/SamplerState.h"
#include "kite/display3D/_internal/AGALOpcodes.h"
#include "kite/display3D/_internal/RegisterMap.h"
#include "kite/errors/IllegalOperationError.h"
#include "kite/errors/TypeError.h"
#include "kite/utils/ByteArrayData.h"
#include "kite/utils/Endian.h"
#include "plat/graphics/_internal/NativeOpenGLRenderContext.h"
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"

namespace kite::display3D::_internal {

using _AGALConverter::ProgramType;

std::optional<bool> AGALConverter::limitedProfile;

namespace {

[[noreturn]] void invalid(const char* message) {
    errors::throwNew<errors::IllegalOperationError>(rt::String(message));
}

// The header lines, by profile: GLSL ES 1.00 with its precision block, or desktop GLSL 1.20.
constexpr std::string_view kLimitedHeader =
    "#version 100\n#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#else\n"
    "precision mediump float;\n#endif\n";
constexpr std::string_view kFullHeader = "#version 120\n";

// Whether the version string of the current GL context names OpenGL ES or WebGL; false without one.
bool currentContextIsLimited() {
    using GL = plat::graphics::_internal::NativeOpenGLRenderContext;
    const rt::Ref<GL>& gl = GL::current;
    if (!gl) return false;
    // Kept in a local because the view below points into its characters.
    rt::String text = gl->getParameter(GL::VERSION).asString();
    std::string_view version = text.view();
    return version.find("OpenGL ES") != std::string_view::npos || version.find("WebGL") != std::string_view::npos;
}

}  // namespace

// Only constants and temporaries depend on the program type. An unset programType compares unequal
// to VERTEX and so gives the fragment names "fc" and "ft".
rt::String AGALConverter::prefixFromType(int32_t type, std::optional<ProgramType> programType) {
    bool vertex = programType == ProgramType::VERTEX;
    switch (type) {
        case 0: return rt::String("va");
        case 1: return rt::String(vertex ? "vc" : "fc");
        case 2: return rt::String(vertex ? "vt" : "ft");
        case 3: return rt::String("output_");
        case 4: return rt::String("v");
        case 5: return rt::String("sampler");
        default: invalid("Invalid data!");
    }
}

// The reads are separate statements because their order matters: the words 1 and then 2 give
// 0x0000000200000001.
uint64_t AGALConverter::readUInt64(utils::ByteArrayData& byteArray) {
    uint64_t low = byteArray.readUnsignedInt();
    uint64_t high = byteArray.readUnsignedInt();
    return high << 32 | low;
}

rt::String AGALConverter::convertToGLSL(utils::ByteArrayData& agal, SamplerStates* samplerStates) {
    // Parsing starts at the first byte wherever the caller left the position. Both the position
    // and the little-endian setting stay changed on the caller's array afterwards.
    agal.position = 0;
    agal.endian_ = utils::Endian::LITTLE;
    // The mask turns a signed byte into 0 to 255; without it 0xA0 read as -96 would never match.
    int32_t magic = agal.readByte() & 0xFF;
    // After this magic value comes a length-prefixed string that is returned as it is, with no
    // header added and samplerStates untouched.
    if (magic == 0xB0) return agal.readUTF();
    if (magic != 0xA0) invalid("Magic value must be 0xA0, may not be AGAL");
    if (agal.readUnsignedInt() != 1) invalid("Version must be 1");
    if ((agal.readByte() & 0xFF) != 0xA1) invalid("Shader type ID must be 0xA1");
    ProgramType programType = agal.readByte() == 0 ? ProgramType::VERTEX : ProgramType::FRAGMENT;

    RegisterMap map;
    std::string body;
    // A token takes 24 bytes (4 + 4 + 8 + 8) after a header of 7, so a program of two tokens is 55
    // bytes long. A header with no tokens still gives a shader, with an empty body.
    while (static_cast<uint32_t>(agal.position) < static_cast<uint32_t>(agal.length)) {
        AGALToken token;
        token.opcode = agal.readUnsignedInt();
        token.dest = agal.readUnsignedInt();
        token.source1 = readUInt64(agal);
        token.source2 = readUInt64(agal);
        body += '\t';
        translateToken(token, programType, map, body, samplerStates);
        body += '\n';
    }

    // Asked only once every token has been translated, so data that is refused never fixes the
    // profile. With no current context the answer is false, and that too is kept for later
    // conversions.
    if (!limitedProfile) limitedProfile = currentContextIsLimited();

    std::string text = "// AGAL ";
    text += programType == ProgramType::VERTEX ? "vertex" : "fragment";
    text += " shader\n";
    text += *limitedProfile ? kLimitedHeader : kFullHeader;
    // The map can be written out only now, when the whole body has recorded its registers. It is
    // asked twice: with false for the text ahead of main, with true for the text that opens main.
    text += map.toGLSL(false).view();
    if (programType == ProgramType::VERTEX) text += "uniform vec4 vcPositionScale;\n";
    text += "void main() {\n";
    text += map.toGLSL(true).view();
    text += body;
    // Comes after the body so that it scales the final position the program wrote.
    if (programType == ProgramType::VERTEX) text += "\tgl_Position *= vcPositionScale;\n";
    text += "}\n";
    return rt::String(text);
}

namespace {

// By name the sampler states travel in an array, which keeps whatever the conversion set before it
// failed, as the typed list does.
[[noreturn]] void nullReference() {
    errors::throwNew<errors::TypeError>(
        rt::String("Error #1009: Cannot access a property or method of a null object reference."));
}

rt::String convertByName(utils::ByteArrayData& agal, const rt::Ref<rt::Array>& array) {
    if (!array) return AGALConverter::convertToGLSL(agal, nullptr);
    AGALConverter::SamplerStates states;
    for (const rt::Dynamic& d : array->items) states.push_back(d.as<display::_internal::SamplerState>());
    auto copyBack = [&] {
        // Writes back only elements that are new or now refer to another object. If the array held
        // one state and the program samples only sampler 2, index 0 is left alone, 1 becomes null
        // and 2 gets the new state.
        for (size_t i = 0; i < states.size(); ++i)
            if (i >= array->items.size() || states[i].get() != array->items[i].asObject())
                array->set(static_cast<int32_t>(i), states[i] ? rt::Dynamic(states[i]) : rt::Dynamic());
    };
    try {
        rt::String text = AGALConverter::convertToGLSL(agal, &states);
        copyBack();
        return text;
    } catch (...) {
        copyBack();
        throw;
    }
}

}  // namespace

void AGALConverter::registerClass() {
    // Drops the cached profile on a registry reset, so the next conversion reads the GL version
    // again.
    rt::Registry::addResetHook([] { limitedProfile.reset(); });
    _AGALConverter::DestRegister::registerClass();
    _AGALConverter::SourceRegister::registerClass();
    _AGALConverter::SamplerRegister::registerClass();
    _AGALConverter::RegisterMapEntry::registerClass();
    RegisterMap::registerClass();
    rt::ClassBuilder<AGALConverter>("kite.display3D._internal.AGALConverter")
        .staticField("limitedProfile", &AGALConverter::limitedProfile)
        .staticMethod("prefixFromType", &AGALConverter::prefixFromType)
        .staticMethod("readUInt64", &readUInt64)
        .staticMethod("convertToGLSL", &convertByName, rt::badObject<&nullReference>);
}

}  // namespace kite::display3D::_internal
