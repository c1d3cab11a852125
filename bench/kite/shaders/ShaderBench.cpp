// The shaders' per-draw paths beside raw GL and raw PCRE2: a display shader's update against the same
// uniform and attribute calls made directly, a buffered update against one glBufferData and the same
// pointer and uniform calls, and discovery of the graphics shader against the bare pattern scans.
#include <benchmark/benchmark.h>

// Measures the CPU cost of preparing a shader for a draw, without ever drawing. Gpu opens a window
// and leaves a shader compiled, current and filled with values; Buffered adds a parameter buffer
// on top. The shader benchmarks then time one update call per iteration, while the baselines issue
// GL calls by hand against the locations of the same program. Discovery needs no window, as it
// only scans source text. The width has to be defined before pcre2.h is included, because it
// decides which functions the plain pcre2_ names stand for.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <GLES3/gl3.h>
#include <pcre2.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "AllocCounter.h"
#include "GpuBenchWindow.h"
#include "kite/Classes.h"
#include "kite/display/BitmapData.h"
#include "kite/display/DisplayObjectShader.h"
#include "kite/display/GraphicsShader.h"
#include "kite/display/Stage.h"
#include "kite/display/_internal/ShaderBuffer.h"
#include "kite/display3D/Context3D.h"
#include "kite/display3D/_internal/Context3DState.h"
#include "kite/display3D/Program3D.h"
#include "plat/Classes.h"
#include "plat/app/Application.h"
#include "plat/ui/Window.h"
#include "plat/ui/_internal/NativeWindow.h"
#include "runtime/Anon.h"
#include "runtime/Registry.h"

namespace {

using namespace kite::display;

// Builds a fresh value array for a shader parameter, converting each element to the array's own
// storage type, which need not be T itself.
template <class T>
rt::Ref<typename ShaderValues<T>::type> values(std::initializer_list<T> v) {
    auto a = rt::make<typename ShaderValues<T>::type>();
    for (const T& x : v) a->items.push_back(static_cast<typename ShaderValues<T>::type::Store>(x));
    return a;
}

// A GL window with a stage and its context, and a shader of type S attached, current and filled with
// the renderer's values for a bitmap quad.
template <class S>
struct Gpu : bench_gpu::Window {
    // When the window fails, the constructor stops here and leaves shader and bitmap null, so each
    // user must check ok() before touching them.
    Gpu() : Window(64, 64, 0) {
        if (!ok()) return;
        shader = rt::make<S>();
        // Held weakly, so the shader does not keep the window's context alive.
        shader->context_ = rt::WeakRef<kite::display3D::Context3D>(context);
        // Has to come before setProgram, which is handed the program that the shader holds after
        // this step.
        shader->init_();
        context->setProgram(shader->program);
        // Makes the program current in GL right away. The baselines depend on it: their raw
        // glUniform calls act on whichever program is current.
        context->flushGLProgram_();
        shader->enable_();
        shader->matrix_->value = values<double>({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        shader->alpha_->value = values<double>({1});
        shader->hasColorTransform_->value = values<bool>({true});
        // A multiplier of 1 and an offset of 0 leave colours unchanged, yet with the transform
        // flag on these parameters still have to be sent. The baselines use the same numbers.
        shader->colorMultiplier_->value = values<double>({1, 1, 1, 1});
        shader->colorOffset_->value = values<double>({0, 0, 0, 0});
        shader->textureSize_->value = values<double>({4, 4});
        // Marks these two as fed from arrays; the baselines accordingly enable arrays for them,
        // whereas alpha is set as a constant.
        shader->textureCoord_->useArray_ = shader->position_->useArray_ = true;
        // Its 4 × 4 size agrees with textureSize_ above. The picture goes to the texture_ input if
        // the shader has one, otherwise to bitmap_.
        bitmap = rt::make<BitmapData>(4, 4, true, 0);
        (shader->texture_ ? shader->texture_ : shader->bitmap_)->input = bitmap;
    }

    rt::Ref<S> shader;
    rt::Ref<BitmapData> bitmap;
};

void DisplayUpdate_shader(benchmark::State& state) {
    Gpu<DisplayObjectShader> g;
    if (!g.ok()) return state.SkipWithError("no GL window");
    // One update ahead of the counter keeps first-use allocations out of the average.
    g.shader->update_();
    const size_t before = bench::allocations.load();
    for (auto _ : state) g.shader->update_();
    state.counters["allocs/update"] =
        benchmark::Counter(double(bench::allocations.load() - before), benchmark::Counter::kAvgIterations);
    // Waits for the queued GL work before the window is torn down; it lies outside the timed loop.
    glFinish();
}

// The same calls as the shader's update: the bitmap input's texture bound to unit 0, then
// kite_HasColorTransform, kite_Alpha, kite_ColorMultiplier, kite_ColorOffset, kite_Position,
// kite_TextureCoord, kite_Matrix and kite_TextureSize.
void DisplayUpdate_baseline(benchmark::State& state) {
    // Built on the same fixture, so the parameter indices used below are real locations in the
    // current program.
    Gpu<DisplayObjectShader> g;
    if (!g.ok()) return state.SkipWithError("no GL window");
    auto& s = *g.shader;
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // No pixels are supplied: nothing samples the texture, and only the cost of binding it
    // matters.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    for (auto _ : state) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glUniform1i(s.hasColorTransform_->index, 1);
        // A constant attribute value takes effect only while the attribute's array is disabled,
        // hence the pair of calls for each constant.
        glDisableVertexAttribArray(static_cast<GLuint>(s.alpha_->index));
        glVertexAttrib1f(static_cast<GLuint>(s.alpha_->index), 1);
        glDisableVertexAttribArray(static_cast<GLuint>(s.colorMultiplier_->index));
        glVertexAttrib4f(static_cast<GLuint>(s.colorMultiplier_->index), 1, 1, 1, 1);
        glDisableVertexAttribArray(static_cast<GLuint>(s.colorOffset_->index));
        glVertexAttrib4f(static_cast<GLuint>(s.colorOffset_->index), 0, 0, 0, 0);
        glEnableVertexAttribArray(static_cast<GLuint>(s.position_->index));
        glEnableVertexAttribArray(static_cast<GLuint>(s.textureCoord_->index));
        glUniformMatrix4fv(s.matrix_->index, 1, GL_FALSE, matrix);
        glUniform2f(s.textureSize_->index, 4, 4);
    }
    glFinish();
    glDeleteTextures(1, &texture);
}

BENCHMARK(DisplayUpdate_shader)->Name("DisplayUpdate/shader");
BENCHMARK(DisplayUpdate_baseline)->Name("DisplayUpdate/baseline");

// A shader fill's buffer of the graphics shader, with the renderer's overrides for matrix and alpha.
struct Buffered : Gpu<GraphicsShader> {
    Buffered() {
        // The base constructor may have stopped early, so this guard is needed again; buffer then
        // stays null.
        if (!ok()) return;
        buffer = rt::make<_internal::ShaderBuffer>();
        // Four coordinate pairs, one for each corner of a quad.
        shader->textureCoord_->value = values<double>({0, 0, 1, 0, 0, 1, 1, 1});
        buffer->update(shader.get());
        buffer->addFloatOverride(rt::String("kite_Matrix"), shader->matrix_->value);
        buffer->addFloatOverride(rt::String("kite_Alpha"), shader->alpha_->value);
    }
    rt::Ref<_internal::ShaderBuffer> buffer;
};

void BufferedUpdate_shader(benchmark::State& state) {
    Buffered g;
    if (!g.ok()) return state.SkipWithError("no GL window");
    g.shader->updateGLFromBuffer_(g.buffer.get(), 0, 4);
    const size_t before = bench::allocations.load();
    for (auto _ : state) g.shader->updateGLFromBuffer_(g.buffer.get(), 0, 4);
    state.counters["allocs/update"] =
        benchmark::Counter(double(bench::allocations.load() - before), benchmark::Counter::kAvgIterations);
    glFinish();
}

// One glBufferData of the same floats, and the same pointer, constant and uniform calls.
void BufferedUpdate_baseline(benchmark::State& state) {
    Buffered g;
    if (!g.ok()) return state.SkipWithError("no GL window");
    auto& s = *g.shader;
    auto& b = *g.buffer;
    GLuint name = 0;
    glGenBuffers(1, &name);
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Points into memory owned by g.buffer, which g keeps alive for the whole loop.
    const auto* data = b.paramData->data();
    const GLsizeiptr bytes = b.paramData->byteLength;
    // Positions count floats, while GL wants bytes: position 8 becomes offset 32, and a length of
    // 4 gives a stride of 16, so values are tightly packed. The last argument is an offset only
    // while a buffer is bound to GL_ARRAY_BUFFER, so the bind must come first.
    auto pointer = [&](const rt::Ref<ShaderParameter_Float>& p, int32_t position) {
        glEnableVertexAttribArray(static_cast<GLuint>(p->index));
        glVertexAttribPointer(static_cast<GLuint>(p->index), p->length_, GL_FLOAT, GL_FALSE, p->length_ * 4,
                              reinterpret_cast<const void*>(static_cast<intptr_t>(position * 4)));
    };
    for (auto _ : state) {
        glBindBuffer(GL_ARRAY_BUFFER, name);
        // Respecifies the whole store each time, so the upload is part of every iteration.
        glBufferData(GL_ARRAY_BUFFER, bytes, data, GL_DYNAMIC_DRAW);
        glUniform1i(s.hasColorTransform_->index, 1);
        glDisableVertexAttribArray(static_cast<GLuint>(s.alpha_->index));
        glVertexAttrib1f(static_cast<GLuint>(s.alpha_->index), 1);
        // The indices 3, 4 and 6 pick where each parameter starts in paramData, so they must
        // follow the order in which the buffer lays its parameters out.
        pointer(s.colorMultiplier_, b.paramPositions[3]);
        pointer(s.colorOffset_, b.paramPositions[4]);
        glEnableVertexAttribArray(static_cast<GLuint>(s.position_->index));
        pointer(s.textureCoord_, b.paramPositions[6]);
        glUniformMatrix4fv(s.matrix_->index, 1, GL_FALSE, matrix);
        glUniform2f(s.textureSize_->index, 4, 4);
    }
    glDeleteBuffers(1, &name);
    glFinish();
}

BENCHMARK(BufferedUpdate_shader)->Name("BufferedUpdate/shader");
BENCHMARK(BufferedUpdate_baseline)->Name("BufferedUpdate/baseline");

// Discovery of the graphics shader's sources: three scans and the objects they make.
void Discovery_shader(benchmark::State& state) {
    plat::registerClasses();
    kite::registerClasses();
    auto g = rt::make<GraphicsShader>();
    const rt::String vertex = g->glVertexSource_;
    for (auto _ : state) {
        // Set again in each pass so that initGL_ has changed sources to process every time.
        g->glSourceDirty_ = true;
        g->initGL_();
        benchmark::DoNotOptimize(g->paramFloat_.size());
    }
    // Releases the shader before the registry is reset, so this object does not outlive the
    // registrations.
    g = nullptr;
    rt::Registry::reset();
}

// The same three scans with raw PCRE2, keeping what each match names (the type and the name, copied
// out) as the least record a discovered parameter needs.
void Discovery_baseline(benchmark::State& state) {
    const std::string vertex(GraphicsShader::VERTEX_SOURCE), fragment(GraphicsShader::FRAGMENT_SOURCE);
    // PCRE2 requires both out-parameters, even though they are not read here.
    auto compile = [](const char* p) {
        int err;
        PCRE2_SIZE off;
        return pcre2_compile(reinterpret_cast<PCRE2_SPTR>(p), PCRE2_ZERO_TERMINATED, 0, &err, &off, nullptr);
    };
    // Group 1 is the type and group 2 the name: "attribute vec4 kite_Position" yields "vec4" and
    // "kite_Position".
    pcre2_code* attribute = compile("attribute ([A-Za-z0-9]+) ([A-Za-z0-9_]+)");
    pcre2_code* uniform = compile("uniform ([A-Za-z0-9]+) ([A-Za-z0-9_]+)");
    // Sized from one pattern but used for both, which works because each has two groups. A pattern
    // with more groups would need its own match data.
    pcre2_match_data* md = pcre2_match_data_create_from_pattern(uniform, nullptr);
    struct Found {
        std::string type, name;
    };
    // Appends each match in text to out. A full match returns 3, the highest group plus one, and
    // no match returns a negative number, which ends the loop. The offset vector holds start and
    // end pairs: entries 2 and 3 bound the type, 4 and 5 the name. Resuming at the end of the
    // match always moves forward, since neither pattern can match an empty string.
    auto scan = [&](pcre2_code* code, const std::string& text, std::vector<Found>& out) {
        PCRE2_SIZE from = 0;
        while (pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), from, 0, md, nullptr) > 2) {
            const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
            out.push_back({text.substr(ov[2], ov[3] - ov[2]), text.substr(ov[4], ov[5] - ov[4])});
            from = ov[1];
        }
    };
    for (auto _ : state) {
        // Created inside the loop, so growing the vector and copying the strings are timed too.
        std::vector<Found> found;
        scan(attribute, vertex, found);
        scan(uniform, vertex, found);
        scan(uniform, fragment, found);
        benchmark::DoNotOptimize(found.data());
    }
    pcre2_match_data_free(md);
    pcre2_code_free(attribute);
    pcre2_code_free(uniform);
}

BENCHMARK(Discovery_shader)->Name("Discovery/shader");
BENCHMARK(Discovery_baseline)->Name("Discovery/baseline");

}  // namespace
