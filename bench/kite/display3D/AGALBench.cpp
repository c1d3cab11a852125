// The AGAL path of a program upload: assembling the context's fixed layer programs and converting them
// to GLSL, beside the raw GL work that every upload does anyway, compiling and linking that GLSL.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <cstdlib>
#include <string>

#include "kite/Classes.h"
#include "kite/display3D/_internal/AGALConverter.h"
#include "kite/utils/AGALMiniAssembler.h"
#include "plat/Classes.h"
#include "plat/app/Application.h"
#include "plat/ui/Window.h"
#include "plat/ui/_internal/NativeWindow.h"
#include "runtime/Anon.h"

namespace {

using kite::display3D::_internal::AGALConverter;

// The initialiser runs before main, so both variables are set before a benchmark opens its window.
// The last argument of 0 keeps a value that the environment already holds.
const bool kHeadless = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    return true;
}();

// The vertex program puts the position through the matrix at vc0 and hands va1 on in v0, the
// varying that the fragment program samples at. Both must keep naming v0, or the pair no longer
// matches at link time.
constexpr const char* kVertex = "m44 op, va0, vc0\nmov v0, va1";
constexpr const char* kFragment = "tex ft1, v0, fs0 <2d,nearest,nomip>\nmov oc, ft1";

// A GL window whose context is current, for as long as the benchmark runs.
struct GlWindow {
    rt::Ref<plat::app::Application> app;
    rt::Ref<plat::ui::Window> window;
    // Classes are registered before the application is made. If no window comes back, or its
    // backend lacks hardware rendering, construction still completes and ok() reports false.
    GlWindow() {
        plat::registerClasses();
        kite::registerClasses();
        app = rt::make<plat::app::Application>();
        auto a = rt::make<rt::Anon>();
        a->set("width", 16).set("height", 16);
        window = app->createWindow(a);
        if (window && window->backend_->useHardware) window->backend_->render();
        // This flag is static, so it outlives the struct and holds for later conversions in the
        // process.
        AGALConverter::limitedProfile = true;
    }
    // Listeners are dropped before the backend closes, so none of them runs during teardown.
    ~GlWindow() {
        if (!window) return;
        window->onClose->removeAll();
        window->backend_->close();
    }
    bool ok() const { return window && window->backend_->useHardware; }
};

struct Texts {
    std::string vertex, fragment;
};

// The fragment text samples a texture, so its conversion gets a SamplerStates object; the vertex
// text has no sampler and passes null.
Texts assembleAndConvert() {
    kite::utils::AGALMiniAssembler assembler;
    auto vertex = assembler.assemble("vertex", kVertex);
    auto fragment = assembler.assemble("fragment", kFragment);
    AGALConverter::SamplerStates states;
    return {AGALConverter::convertToGLSL(*vertex, nullptr).str(), AGALConverter::convertToGLSL(*fragment, &states).str()};
}

// Compile status is not queried here: a shader that failed to compile makes the link fail, which
// compileAndLink reports.
GLuint compile(GLenum kind, const std::string& text) {
    GLuint shader = glCreateShader(kind);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// Compiles and links the two texts, then frees everything; true when the program linked.
bool compileAndLink(const Texts& t) {
    GLuint v = compile(GL_VERTEX_SHADER, t.vertex), f = compile(GL_FRAGMENT_SHADER, t.fragment);
    GLuint program = glCreateProgram();
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
    // Asking for the link status makes the driver finish linking, so that cost falls inside the
    // timed loop. It must be read before the program is deleted.
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    glDeleteProgram(program);
    glDeleteShader(v);
    glDeleteShader(f);
    return linked != 0;
}

void FixedPrograms_assembleConvert(benchmark::State& state) {
    GlWindow gl;
    if (!gl.ok()) return state.SkipWithError("no GL window");
    for (auto _ : state) benchmark::DoNotOptimize(assembleAndConvert());
}

void FixedPrograms_assembleConvertLink(benchmark::State& state) {
    GlWindow gl;
    if (!gl.ok()) return state.SkipWithError("no GL window");
    for (auto _ : state)
        if (!compileAndLink(assembleAndConvert())) return state.SkipWithError("the converted programs do not link");
}

void FixedPrograms_baseline(benchmark::State& state) {
    GlWindow gl;
    if (!gl.ok()) return state.SkipWithError("no GL window");
    // Converted once, outside the loop, so the timing covers compiling and linking alone.
    Texts texts = assembleAndConvert();
    for (auto _ : state)
        if (!compileAndLink(texts)) return state.SkipWithError("the programs do not link");
}

BENCHMARK(FixedPrograms_assembleConvert)->Name("FixedPrograms/assembleConvert");
BENCHMARK(FixedPrograms_assembleConvertLink)->Name("FixedPrograms/assembleConvertLink");
BENCHMARK(FixedPrograms_baseline)->Name("FixedPrograms/baseline");

}  // namespace
