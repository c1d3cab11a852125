// One frame of N bitmaps sharing one BitmapData through the hardware renderer, beside raw GL doing the
// same: a loop of N draws with a matrix uniform each (baseline) and one batched glDrawElements of all the
// quads (the limit). Counters give the GL calls and heap allocations of an unchanged frame.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "AllocCounter.h"
#include "GpuBenchWindow.h"
#include "kite/Classes.h"
#include "kite/display/Bitmap.h"
#include "kite/display/BitmapData.h"
#include "kite/display/Stage.h"
#include "kite/display/_internal/OpenGLRenderer.h"
#include "kite/display3D/Context3D.h"
#include "kite/display3D/_internal/Context3DState.h"
#include "plat/Classes.h"
#include "plat/app/Application.h"
#include "plat/graphics/_internal/NativeOpenGLRenderContext.h"
#include "plat/ui/Window.h"
#include "plat/ui/_internal/NativeWindow.h"
#include "runtime/Anon.h"
#include "runtime/Registry.h"

namespace {

using namespace kite::display;

// Compares three ways of drawing n small textured quads into a 256 x 256 window. Each benchmark
// opens its own Gpu window; the renderer variant fills its stage with bitmaps, while the other two
// create a Raw after it and draw with whatever that constructor left bound. All three place quad i
// by the same formula and end each frame with glFinish, so the measured time includes the GPU's
// work.
constexpr int kSize = 256;

// Construction stops early when the window isn't available, leaving renderer null, so callers
// check ok() before they use anything else.
struct Gpu : bench_gpu::Window {
    Gpu() : Window(kSize, kSize, 0xFFFFFF) {
        if (!ok()) return;
        stage->stageWidth = stage->stageHeight = kSize;
        context->configureBackBuffer(kSize, kSize, 0, true, false);
        renderer = rt::make<_internal::OpenGLRenderer>(context);
        renderer->stage_ = stage.get();
        renderer->setWorldTransform_(kite::geom::Matrix());
        renderer->resize_(kSize, kSize);
    }
    // Drops the renderer before the base class tears down the window and context it was built on.
    ~Gpu() { renderer = nullptr; }
    void frame() {
        renderer->clear_();
        renderer->render_(*stage);
        // Waits until the GPU has finished, so frames can't queue up and push their cost into
        // later iterations.
        glFinish();
    }

    rt::Ref<_internal::OpenGLRenderer> renderer;
};

void Bitmaps_renderer(benchmark::State& state, int n) {
    Gpu g;
    if (!g.ok()) return state.SkipWithError("no GL window");
    auto data = rt::make<BitmapData>(8, 8, true, static_cast<int32_t>(0xFF336699));
    for (int i = 0; i < n; ++i) {
        auto b = rt::make<Bitmap>(data);
        // Both coordinates stay within 0 to 247, so the 8-pixel square fits the window. Item 40
        // sits at x = 40, y = 280 % 248 = 32. Positions repeat after 248 items, so larger counts
        // stack bitmaps on top of each other.
        b->set_x(i % (kSize - 8));
        b->set_y((i * 7) % (kSize - 8));
        g.stage->addChild(b);
    }
    g.stage->update_(false, true);
    // Two untimed frames let first-use work happen before the counters below are taken.
    g.frame();
    g.frame();
    // Allocations of an unchanged frame, then its GL calls (the recorder allocates for each call it notes).
    const size_t before = bench::allocations.load();
    g.frame();
    state.counters["allocs/frame"] = double(bench::allocations.load() - before);
    auto calls = std::make_shared<std::vector<std::string>>();
    g.context->gl->record_ = calls;
    g.frame();
    state.counters["GL calls/frame"] = double(calls->size());
    // Recording must stop before the timed loop, or noting each call would be measured too.
    g.context->gl->record_ = nullptr;
    for (auto _ : state) g.frame();
}

// A raw program drawing textured quads placed by a matrix uniform.
struct Raw {
    GLuint program = 0, vbo = 0, ibo = 0, texture = 0;
    GLint matrix = -1;
    explicit Raw(int quads) {
        const char* vs = "attribute vec2 p; attribute vec2 uv; uniform mat4 m; varying vec2 t;\n"
                         "void main() { t = uv; gl_Position = m * vec4(p, 0.0, 1.0); }\n";
        const char* fs = "precision mediump float; uniform sampler2D s; varying vec2 t;\n"
                         "void main() { gl_FragColor = texture2D(s, t); }\n";
        auto compile = [](GLenum type, const char* src) {
            GLuint s = glCreateShader(type);
            glShaderSource(s, 1, &src, nullptr);
            glCompileShader(s);
            return s;
        };
        program = glCreateProgram();
        glAttachShader(program, compile(GL_VERTEX_SHADER, vs));
        glAttachShader(program, compile(GL_FRAGMENT_SHADER, fs));
        // Attribute locations take effect at link time, so they are bound before glLinkProgram and
        // match the indices used for the pointers below.
        glBindAttribLocation(program, 0, "p");
        glBindAttribLocation(program, 1, "uv");
        glLinkProgram(program);
        glUseProgram(program);
        matrix = glGetUniformLocation(program, "m");
        std::vector<float> v;
        std::vector<uint16_t> idx;
        for (int q = 0; q < quads; ++q) {
            const float x = float(q % (kSize - 8)), y = float((q * 7) % (kSize - 8));
            // Four corners of x, y, u, v: top left, top right, bottom left, bottom right. That is
            // 16 bytes a vertex, the stride given to glVertexAttribPointer.
            for (float c : {x, y, 0.f, 0.f, x + 8, y, 1.f, 0.f, x, y + 8, 0.f, 1.f, x + 8, y + 8, 1.f, 1.f}) v.push_back(c);
            // Keeps indices within 16 bits: the largest base is 4 * 16382 = 65528, and adding 3
            // gives 65531. From quad 16383 on, the indices would start again at the first quads;
            // the largest count used here is 5000.
            const uint16_t b = static_cast<uint16_t>(4 * (q % 16383));
            for (uint16_t k : {0, 1, 2, 2, 1, 3}) idx.push_back(static_cast<uint16_t>(b + k));
        }
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * 4), v.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 2), idx.data(), GL_STATIC_DRAW);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // On a little-endian machine the bytes read 33 66 99 FF as RGBA, the same opaque colour as
        // the bitmaps' 0xFF336699.
        std::vector<uint32_t> pixels(64, 0xFF996633);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // Only level 0 is uploaded, and the default minifying filter needs mipmaps, so without
        // this the texture would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    // Needs the GL context to be current; declaring Raw after Gpu in the benchmarks makes it go
    // first.
    ~Raw() {
        glDeleteTextures(1, &texture);
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ibo);
        glDeleteProgram(program);
    }
};

// Column-major mapping from pixels, y down, to clip space: (0, 0) goes to (-1, 1), (128, 64) to
// (0, 0.5) and (256, 256) to (1, -1).
const float kOrtho[16] = {2.f / kSize, 0, 0, 0, 0, -2.f / kSize, 0, 0, 0, 0, -0.001f, 0, -1, 1, 0, 1};

void Bitmaps_baseline(benchmark::State& state, int n) {
    Gpu g;
    if (!g.ok()) return state.SkipWithError("no GL window");
    Raw raw(1);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        for (int i = 0; i < n; ++i) {
            float m[16];
            std::copy(kOrtho, kOrtho + 16, m);
            // Shifts the single quad at the origin by editing the translation column, scaled from
            // pixels to clip units. Item 40 adds 40 * 2 / 256 = 0.3125 in x and subtracts 0.25 in
            // y.
            m[12] += float(i % (kSize - 8)) * 2.f / kSize;
            m[13] -= float((i * 7) % (kSize - 8)) * 2.f / kSize;
            glUniformMatrix4fv(raw.matrix, 1, GL_FALSE, m);
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
    }
}

void Bitmaps_batched(benchmark::State& state, int n) {
    Gpu g;
    if (!g.ok()) return state.SkipWithError("no GL window");
    Raw raw(n);
    // Set once, as the positions are already in the vertex buffer and a uniform keeps its value
    // between draws.
    glUniformMatrix4fv(raw.matrix, 1, GL_FALSE, kOrtho);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawElements(GL_TRIANGLES, 6 * n, GL_UNSIGNED_SHORT, nullptr);
        glFinish();
    }
}

// Groups "Bitmaps<N>" so that each N has its own baseline.
const bool kRegistered = [] {
    for (int n : {100, 1000, 5000}) {
        const std::string group = "Bitmaps" + std::to_string(n);
        benchmark::RegisterBenchmark((group + "/renderer").c_str(), Bitmaps_renderer, n)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((group + "/baseline").c_str(), Bitmaps_baseline, n)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((group + "/batched").c_str(), Bitmaps_batched, n)->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

}  // namespace
