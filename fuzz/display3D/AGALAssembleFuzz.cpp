// Arbitrary source text through the AGAL mini assembler, in both modes, versions 1 and 2, with and
// without lifted limits (bits 0, 1 and 2 of the first byte). The assembler throws nothing: it gives
// either whole 24-byte tokens after the header with no error, or an empty array and an error. Version 1
// code within the normal limits then goes through the converter, which may refuse it only with its
// documented errors; what it accepts compiles and links on the GL driver (see GlslOracle.h).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ConverterErrors.h"
#include "GlslOracle.h"
#include "kite/Classes.h"
#include "kite/display3D/_internal/AGALConverter.h"
#include "kite/errors/Error.h"
#include "kite/utils/AGALMiniAssembler.h"
#include "plat/Classes.h"
#include "plat/utils/Log.h"
#include "runtime/Thrown.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GlslOracle& oracle = []() -> fuzz::GlslOracle& {
        plat::registerClasses();
        kite::registerClasses();
        plat::utils::Log::level = plat::utils::LogLevel::NONE;  // every bad line would print a warning
        return fuzz::GlslOracle::get();
    }();
    if (size < 1) return 0;
    uint8_t mode = data[0];
    bool fragment = mode & 1;
    int32_t version = mode & 2 ? 2 : 1;
    bool ignoreLimits = mode & 4;
    std::string source(reinterpret_cast<const char*>(data + 1), size - 1);

    auto assembler = rt::make<kite::utils::AGALMiniAssembler>();
    rt::Ref<kite::utils::ByteArrayData> code;
    try {
        code = assembler->assemble(fragment ? "fragment" : "vertex", rt::String(source), version, ignoreLimits);
    } catch (...) {
        std::abort();
    }
    if (!code || code != assembler->agalcode) std::abort();
    if (!assembler->error.view().empty()) {
        if (code->length != 0) std::abort();
        return 0;
    }
    if (code->length < 7 || (code->length - 7) % 24 != 0) std::abort();

    if (version != 1 || ignoreLimits) return 0;
    kite::display3D::_internal::AGALConverter::limitedProfile = true;
    kite::display3D::_internal::AGALConverter::SamplerStates states;
    rt::String text;
    try {
        text = kite::display3D::_internal::AGALConverter::convertToGLSL(*code, &states);
    } catch (const rt::Thrown& t) {
        // Depth output and instance id have no GLSL name; a register read two ways; sampler settings no
        // state holds; operands GLSL cannot express.
        auto e = t.value().as<kite::errors::Error>();
        if (!e || e->name.view() != "IllegalOperationError" || !fuzz::documentedConverterError(*e)) std::abort();
    }
    if (states.size() > 8) std::abort();
    if (!text.isNull()) oracle.check(text.view(), fragment);
    return 0;
}
