// Arbitrary AGAL byte code through the GLSL converter, with and without a sampler-state list. The first
// byte chooses: bit 0 a sampler-state list, bit 1 a valid header in front of the rest (bit 2 its program
// type), bit 3 the GLSL ES profile preset (else the converter reads it from the GL context). Only the
// converter's documented errors may come out (never an empty message), the state list may never grow past
// the context's 8 samplers, a matrix uniform's four registers never pass the last one, and every text the
// converter gives compiles and links on the GL driver (see GlslOracle.h).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ConverterErrors.h"
#include "GlslOracle.h"
#include "kite/Classes.h"
#include "kite/display/_internal/SamplerState.h"
#include "kite/display3D/_internal/AGALConverter.h"
#include "kite/utils/ByteArrayData.h"
#include "plat/Classes.h"
#include "runtime/Thrown.h"

namespace {

using kite::display3D::_internal::AGALConverter;

// Whether every "uniform mat4" constant's four registers are numbers the context holds (0 to 1024).
bool matricesInRange(std::string_view text) {
    for (std::string_view prefix : {"uniform mat4 vc", "uniform mat4 fc"}) {
        for (size_t at = text.find(prefix); at != std::string_view::npos; at = text.find(prefix, at + 1)) {
            long n = std::strtol(std::string(text.substr(at + prefix.size(), 8)).c_str(), nullptr, 10);
            if (n + 3 > 1024) return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GlslOracle& oracle = [] () -> fuzz::GlslOracle& {
        plat::registerClasses();
        kite::registerClasses();
        return fuzz::GlslOracle::get();
    }();
    if (size < 1) return 0;
    uint8_t mode = data[0];
    auto code = rt::make<kite::utils::ByteArrayData>(0);
    if (mode & 2) {
        for (int b : {0xA0, 1, 0, 0, 0, 0xA1}) code->writeByte(b);
        code->writeByte(mode & 4 ? 1 : 0);
    }
    for (size_t i = 1; i < size; ++i) code->writeByte(data[i]);
    if (mode & 8) AGALConverter::limitedProfile = true;
    else AGALConverter::limitedProfile.reset();

    AGALConverter::SamplerStates states;
    rt::String text;
    try {
        text = AGALConverter::convertToGLSL(*code, mode & 1 ? &states : nullptr);
        if (text.isNull()) std::abort();
    } catch (const rt::Thrown& t) {
        auto e = t.value().as<kite::errors::Error>();
        if (!e || !fuzz::documentedConverterError(*e)) std::abort();
    }
    if (states.size() > 8) std::abort();
    // Embedded GLSL (0xB0) is the program's own text, passed on as it is.
    if (text.isNull() || (code->b->get(0) & 0xFF) == 0xB0) return 0;
    if (!matricesInRange(text.view())) std::abort();
    oracle.check(text.view(), text.view().starts_with("// AGAL fragment"));
    return 0;
}
