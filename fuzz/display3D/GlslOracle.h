#pragma once
// The GL driver as the oracle of converted programs: a text the converter accepts is compiled and linked
// the way Program3D does it (attribute slots bound by name, then linked), on a headless window's GL ES
// context (Mesa) opened once per process. A compile error is a finding, and so is a link error of a pair
// that declares no more than the GL holds: the harness aborts with the driver's log and both texts. (Past
// the GL's attribute, varying or uniform vectors, a link error is the driver's verdict on a valid text.)
//
// A program is linked with a trivial partner of the other kind, built by the harness and converted by the
// converter: for a fragment program, a vertex program that writes the position and every varying the
// fragment program declares; for a vertex program, a fragment program that adds up every varying the
// vertex program declares. Accepted programs of the two kinds share nothing but varyings (attributes and
// `kil` and `tex` belong to one kind; constants and samplers are named per kind), and a partner declares
// each shared varying as the one vector that the context passes, so a program that links with its
// partner links with any accepted program that declares the same varyings; fuzzing pairs would spend most
// inputs on pairs whose varyings do not match.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "kite/display3D/Context3D.h"
#include "kite/display3D/Program3D.h"
#include "kite/display3D/_internal/AGALConverter.h"
#include "kite/display3D/_internal/Context3DState.h"
#include "kite/utils/ByteArrayData.h"
#include "plat/app/Application.h"
#include "plat/graphics/RenderContext.h"
#include "plat/graphics/_internal/NativeOpenGLRenderContext.h"
#include "plat/ui/Window.h"
#include "plat/ui/_internal/NativeWindow.h"
#include "plat/utils/Log.h"
#include "runtime/Anon.h"
#include "runtime/Thrown.h"

namespace fuzz {

class GlslOracle {
public:
    // The process's oracle; its window and context are made by the first call (classes registered first).
    static GlslOracle& get() {
        static GlslOracle oracle;
        return oracle;
    }

    // Compiles and links `text` (a converted vertex or fragment program) with its partner; aborts when a
    // shader does not compile, or the pair does not link although it declares no more than the GL holds
    // (attribute slots, varying and uniform vectors: past them, the link error is the driver's verdict on a
    // valid program, which Program3D reports). A pair already linked is not linked again.
    void check(std::string_view text, bool fragment) {
        std::vector<int32_t> varyings = varyingsOf(text);
        std::string partner = convert(fragment ? vertexPartner(varyings) : fragmentPartner(varyings));
        std::string vertex(fragment ? std::string_view(partner) : text);
        std::string fragmentText(fragment ? text : std::string_view(partner));
        if (linked_.size() > (1u << 20)) linked_.clear();
        if (!linked_.insert(std::hash<std::string>()(vertex + '\1' + fragmentText)).second) return;
        auto program = context_->createProgram();
        {
            // The GL's own verdict is read below: meanwhile the log neither prints nor throws.
            struct Quiet {
                int32_t level = plat::utils::Log::level;
                Quiet() { plat::utils::Log::level = plat::utils::LogLevel::NONE; }
                ~Quiet() { plat::utils::Log::level = level; }
            } quiet;
            program->uploadFromGLSL_(rt::String(vertex), rt::String(fragmentText));
        }
        GL& gl = *context_->gl;
        const bool compiled = gl.getShaderParameter(program->glVertexShader_, GL::COMPILE_STATUS) != 0 &&
                              gl.getShaderParameter(program->glFragmentShader_, GL::COMPILE_STATUS) != 0;
        const bool linked = gl.getProgramParameter(program->glProgram_, GL::LINK_STATUS) != 0;
        if (!compiled || (!linked && !pastLimits(vertex, fragmentText))) {
            std::fprintf(stderr, "GL refused a converted program:\n%s%s%s\n-- vertex --\n%s\n-- fragment --\n%s\n",
                         gl.getShaderInfoLog(program->glVertexShader_).c_str(),
                         gl.getShaderInfoLog(program->glFragmentShader_).c_str(),
                         gl.getProgramInfoLog(program->glProgram_).c_str(), vertex.c_str(), fragmentText.c_str());
            std::abort();
        }
        if (linked) program->buildAGALUniformList_();
        program->dispose();
    }

private:
    using GL = plat::graphics::_internal::NativeOpenGLRenderContext;

    GlslOracle() {
        // The same headless set-up as the tests', also when the target is run by hand.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        app_ = rt::make<plat::app::Application>();
        auto attributes = rt::make<rt::Anon>();
        attributes->set(rt::String("width"), 16);
        attributes->set(rt::String("height"), 16);
        window_ = app_->createWindow(attributes);
        rt::Ref<GL> gl = window_ && window_->context ? window_->context->webgl : nullptr;
        if (!gl) {
            std::fprintf(stderr, "GlslOracle: no GL ES context (an offscreen window on Mesa is needed)\n");
            std::abort();
        }
        window_->backend_->render();  // makes its context current
        if (!GL::current) GL::current = gl;
        context_ = rt::make<kite::display3D::Context3D>(nullptr);
        context_->gl = gl;
        auto limit = [&](int32_t parameter) { return gl->getParameter(parameter).toInt(); };
        maxAttributes_ = limit(0x8869);        // MAX_VERTEX_ATTRIBS
        maxVaryings_ = limit(0x8DFC);          // MAX_VARYING_VECTORS
        maxVertexUniforms_ = limit(0x8DFB);    // MAX_VERTEX_UNIFORM_VECTORS
        maxFragmentUniforms_ = limit(0x8DFD);  // MAX_FRAGMENT_UNIFORM_VECTORS
    }

    // The vectors that the declarations "<keyword> <type> <name>;" of a text take: a mat4 four, an array
    // its length, anything else (a bool switch included) one; samplers take texture units instead.
    static int32_t declared(std::string_view text, std::string_view keyword) {
        const std::string prefix = "\n" + std::string(keyword) + " ";
        int32_t vectors = 0;
        for (size_t at = text.find(prefix); at != std::string_view::npos; at = text.find(prefix, at + 1)) {
            std::string_view line = text.substr(at + prefix.size());
            line = line.substr(0, line.find('\n'));
            if (line.starts_with("sampler")) continue;
            const size_t bracket = line.find('[');
            vectors += (line.starts_with("mat4") ? 4 : 1) *
                       (bracket == std::string_view::npos ? 1 : std::atoi(std::string(line.substr(bracket + 1)).c_str()));
        }
        return vectors;
    }
    bool pastLimits(std::string_view vertex, std::string_view fragment) const {
        return declared(vertex, "attribute") > maxAttributes_ || declared(vertex, "varying") > maxVaryings_ ||
               declared(fragment, "varying") > maxVaryings_ || declared(vertex, "uniform") > maxVertexUniforms_ ||
               declared(fragment, "uniform") > maxFragmentUniforms_;
    }

    // The numbers of the "varying <type> v<n>" declarations, in order.
    static std::vector<int32_t> varyingsOf(std::string_view text) {
        std::vector<int32_t> out;
        for (size_t at = text.find("\nvarying "); at != std::string_view::npos; at = text.find("\nvarying ", at + 1)) {
            size_t name = text.find(" v", at + 9);
            if (name == std::string_view::npos) break;
            out.push_back(std::atoi(std::string(text.substr(name + 2, 8)).c_str()));
        }
        return out;
    }

    // One token: opcode, destination (type, number, mask 15) and source 1 and 2 (type, number, swizzle
    // x, y, z, w), little-endian.
    static void token(std::vector<uint8_t>& code, uint32_t opcode, uint32_t destType, uint32_t dest, uint32_t type1,
                      uint32_t n1, uint32_t type2 = 0, uint32_t n2 = 0, bool source2 = false) {
        auto word = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) code.push_back(static_cast<uint8_t>(v >> (8 * i)));
        };
        word(opcode);
        word(destType << 24 | 0xFu << 16 | dest);
        word(0xE4u << 24 | n1);
        word(type1);
        word(source2 ? 0xE4u << 24 | n2 : 0);
        word(source2 ? type2 : 0);
    }
    static std::vector<uint8_t> header(bool fragment) { return {0xA0, 1, 0, 0, 0, 0xA1, fragment ? uint8_t(1) : uint8_t(0)}; }

    // mov op, va0; mov v<n>, va0 for each varying.
    static std::vector<uint8_t> vertexPartner(const std::vector<int32_t>& varyings) {
        std::vector<uint8_t> code = header(false);
        token(code, 0, 3, 0, 0, 0);
        for (int32_t n : varyings) token(code, 0, 4, static_cast<uint32_t>(n), 0, 0);
        return code;
    }
    // mov ft0, fc0; add ft0, ft0, v<n> for each varying; mov oc, ft0.
    static std::vector<uint8_t> fragmentPartner(const std::vector<int32_t>& varyings) {
        std::vector<uint8_t> code = header(true);
        token(code, 0, 2, 0, 1, 0);
        for (int32_t n : varyings) token(code, 1, 2, 0, 2, 0, 4, static_cast<uint32_t>(n), true);
        token(code, 0, 3, 0, 2, 0);
        return code;
    }
    static std::string convert(const std::vector<uint8_t>& bytes) {
        auto code = rt::make<kite::utils::ByteArrayData>(0);
        for (uint8_t b : bytes) code->writeByte(b);
        try {
            return std::string(kite::display3D::_internal::AGALConverter::convertToGLSL(*code, nullptr).view());
        } catch (const rt::Thrown& t) {
            std::fprintf(stderr, "GlslOracle: the converter refused a partner: %s\n", t.what());
            std::abort();
        }
    }

    rt::Ref<plat::app::Application> app_;
    rt::Ref<plat::ui::Window> window_;
    rt::Ref<kite::display3D::Context3D> context_;
    std::unordered_set<size_t> linked_;  // hashes of the pairs linked
    int32_t maxAttributes_ = 0, maxVaryings_ = 0, maxVertexUniforms_ = 0, maxFragmentUniforms_ = 0;
};

}  // namespace fuzz
