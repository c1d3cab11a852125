// The GPU context's hot paths beside raw GL: the calls a draw and a frame send when nothing changed (against
// sending the full state each time), unchanged draws, and a uniform flush with one register dirty (against
// uploading every uniform).
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kite/Classes.h"
#include "kite/Vector.h"
#include "kite/display/Stage.h"
#include "kite/display3D/Context3D.h"
#include "kite/display3D/IndexBuffer3D.h"
#include "kite/display3D/Program3D.h"
#include "kite/display3D/UniformMap.h"
#include "kite/display3D/Uniform.h"
#include "kite/display3D/_internal/Context3DState.h"
#include "kite/display3D/VertexBuffer3D.h"
#include "kite/display3D/textures/RectangleTexture.h"
#include "plat/Classes.h"
#include "plat/app/Application.h"
#include "plat/graphics/RenderContext.h"
#include "plat/graphics/_internal/NativeOpenGLRenderContext.h"
#include "plat/ui/Window.h"
#include "plat/ui/_internal/NativeWindow.h"
#include "runtime/Anon.h"
#include "runtime/Registry.h"

namespace {

using namespace kite::display3D;

// Set during static initialisation, ahead of the first window; values already in the environment
// win.
const bool kHeadless = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    return true;
}();

// A GL window with a stage, its context, a textured program over `slots` samplers, one triangle's buffers.
struct Gpu {
    // The steps build on each other: window, stage, context, then the resources the context
    // creates. An early return leaves context null, which is what ok() tests, so callers must
    // check it before touching other members.
    explicit Gpu(int slots = 1) {
        plat::registerClasses();
        kite::registerClasses();
        app = rt::make<plat::app::Application>();
        auto a = rt::make<rt::Anon>();
        a->set("width", 64).set("height", 64);
        window = app->createWindow(a);
        if (!window || !window->backend_->useHardware) return;
        window->backend_->render();
        stage = rt::make<kite::display::Stage>(window.get(), 0);
        context = rt::make<Context3D>(stage.get());
        stage->context3D = context;
        context->configureBackBuffer(64, 64, 0, true, false);
        std::string fragment = "precision mediump float;\n";
        // Each sampler adds a term to the output colour, so the linker cannot drop it. With two
        // slots the sum reads vec4(0.0) + texture2D(s0, vec2(0.5)) + texture2D(s1, vec2(0.5)).
        std::string sum = "vec4(0.0)";
        for (int i = 0; i < slots; ++i) {
            fragment += "uniform sampler2D s" + std::to_string(i) + ";\n";
            sum += " + texture2D(s" + std::to_string(i) + ", vec2(0.5))";
        }
        fragment += "void main() { gl_FragColor = " + sum + "; }\n";
        program = context->createProgram(1);
        program->uploadSources("attribute vec4 kite_Position;\nvoid main() { gl_Position = kite_Position; }\n", fragment);
        vertices = context->createVertexBuffer(3, 2);
        auto v = rt::make<kite::_Vector::FloatVector>();
        // Three x, y pairs form a small triangle in the lower left corner. Its legs are 0.1 of a
        // clip space 2 units wide, about 3.2 of the 64 pixels, so filling costs little and the
        // calls dominate.
        for (double d : {-1.0, -1.0, -0.9, -1.0, -1.0, -0.9}) v->push(d);
        vertices->uploadFromVector(v, 0, 3);
        indices = context->createIndexBuffer(3);
        auto i = rt::make<kite::_Vector::IntVector>();
        for (int32_t n : {0, 1, 2}) i->push(n);
        indices->uploadFromVector(i, 0, 3);
        for (int s = 0; s < slots; ++s) textures.push_back(context->createRectangleTexture(4, 4, 1, false));
        // Program, textures and vertex buffer are bound once here; the draw benchmarks rely on
        // these bindings and do not set the program or textures again.
        context->setProgram(program);
        for (int s = 0; s < slots; ++s) context->setTextureAt(s, textures[static_cast<size_t>(s)]);
        context->setVertexBufferAt(0, vertices, 0, 2);
        context->clear();
    }
    // This body runs before the members are released, so the window is closed and the registry
    // reset while the references are still held. The next Gpu registers the classes again in its
    // constructor.
    ~Gpu() {
        if (window) {
            window->onClose->removeAll();
            window->backend_->close();
        }
        rt::Registry::reset();
    }
    bool ok() const { return static_cast<bool>(context); }
    // The calls one frame of a draw sends through the context's GL interface.
    size_t callsOf(const std::function<void()>& f) {
        // A non-null record_ collects one entry per call made through the context's GL interface,
        // and setting it back to null ends the recording. Raw gl calls do not pass through it, so
        // fullStateDraw counts its own. Use it outside timed loops, since recording adds work.
        context->gl->record_ = std::make_shared<std::vector<std::string>>();
        f();
        size_t n = context->gl->record_->size();
        context->gl->record_ = nullptr;
        return n;
    }

    // Members are destroyed in reverse order: textures, buffers and program let go before the
    // context, and the application last.
    rt::Ref<plat::app::Application> app;
    rt::Ref<plat::ui::Window> window;
    rt::Ref<kite::display::Stage> stage;
    rt::Ref<Context3D> context;
    rt::Ref<Program3D> program;
    rt::Ref<VertexBuffer3D> vertices;
    rt::Ref<IndexBuffer3D> indices;
    std::vector<rt::Ref<textures::RectangleTexture>> textures;
};

// The whole state a context-less renderer sends for one draw: program, target, viewport, blending, masks,
// culling, depth, scissor, stencil, every texture slot with its sampling, the attribute and the draw.
size_t fullStateDraw(const Gpu& g, int slots) {
    auto& p = *g.program;
    glUseProgram(p.glProgram_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 64, 64);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glColorMask(1, 1, 1, 1);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(1);
    glDepthFunc(GL_LESS);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_STENCIL_TEST);
    glStencilOpSeparate(GL_FRONT_AND_BACK, GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilMask(255);
    glStencilFunc(GL_ALWAYS, 0, 255);
    // The fifteen calls above, counted by hand. Each slot adds 6 and the tail adds 5, so one slot
    // gives 15 + 6 + 5 = 26 and four slots give 15 + 24 + 5 = 44. Adding or removing a call means
    // changing these numbers too.
    size_t calls = 15;
    for (int s = 0; s < slots; ++s) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(s));
        glBindTexture(GL_TEXTURE_2D, g.textures[static_cast<size_t>(s)]->textureID_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        calls += 6;
    }
    glBindBuffer(GL_ARRAY_BUFFER, g.vertices->id_);
    glEnableVertexAttribArray(0);
    // The stride of 8 bytes is two 4-byte floats, matching the two values per vertex that Gpu
    // uploads. The null pointer means offset 0 in the bound array buffer.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices->id_);
    glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
    return calls + 5;
}

// The slot count is a template argument, so each registration names its own instance and the Gpu
// is built with that many samplers.
template <int Slots>
void Draw_context(benchmark::State& state) {
    Gpu g(Slots);
    if (!g.ok()) return state.SkipWithError("no GL window");
    auto draw = [&] {
        g.context->setVertexBufferAt(0, g.vertices, 0, 2);
        g.context->drawTriangles(g.indices);
    };
    // One untimed draw settles the state first, so the counter and the loop both see a draw that
    // repeats the one before it.
    draw();
    state.counters["GL calls/draw"] = static_cast<double>(g.callsOf(draw));
    for (auto _ : state) draw();
    // Waits for queued GPU work after timing has ended, so none of it is still pending when the
    // window closes.
    glFinish();
}

template <int Slots>
void Draw_baseline(benchmark::State& state) {
    Gpu g(Slots);
    if (!g.ok()) return state.SkipWithError("no GL window");
    // This call supplies the counter and also serves as the untimed first draw.
    state.counters["GL calls/draw"] = static_cast<double>(fullStateDraw(g, Slots));
    for (auto _ : state) fullStateDraw(g, Slots);
    glFinish();
}

BENCHMARK(Draw_context<1>)->Name("Draw1Slot/context");
BENCHMARK(Draw_baseline<1>)->Name("Draw1Slot/baseline");
BENCHMARK(Draw_context<4>)->Name("Draw4Slots/context");
BENCHMARK(Draw_baseline<4>)->Name("Draw4Slots/baseline");

// A frame: clear, one draw, present, as the stage's renderer runs it.
void Frame_context(benchmark::State& state) {
    Gpu g(1);
    if (!g.ok()) return state.SkipWithError("no GL window");
    auto frame = [&] {
        g.context->clear();
        g.context->setVertexBufferAt(0, g.vertices, 0, 2);
        g.context->drawTriangles(g.indices);
        g.context->present();
    };
    // The first frame is run uncounted, so the recorded one starts from the state that a previous
    // frame left behind.
    frame();
    state.counters["GL calls/frame"] = static_cast<double>(g.callsOf(frame));
    for (auto _ : state) frame();
    glFinish();
}

void Frame_baseline(benchmark::State& state) {
    Gpu g(1);
    if (!g.ok()) return state.SkipWithError("no GL window");
    auto frame = [&] {
        glClearColor(0, 0, 0, 1);
        glClearDepthf(1);
        glClearStencil(0);
        // A clear obeys the write masks and the scissor test. The draw that ends each frame leaves
        // all masks open and scissoring off, so the next clear reaches the whole target.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        // The 4 stands for the clear calls above, which makes 26 + 4 = 30 for one slot.
        return fullStateDraw(g, 1) + 4;
    };
    state.counters["GL calls/frame"] = static_cast<double>(frame());
    for (auto _ : state) frame();
    glFinish();
}

BENCHMARK(Frame_context)->Name("Frame1Slot/context");
BENCHMARK(Frame_baseline)->Name("Frame1Slot/baseline");

// 10,000 draws with nothing changed between them.
void Draws_context(benchmark::State& state) {
    Gpu g(1);
    if (!g.ok()) return state.SkipWithError("no GL window");
    // Sends the pending state before timing starts, so the loop holds only unchanged draws.
    g.context->drawTriangles(g.indices);
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) g.context->drawTriangles(g.indices);
        // Here the wait is inside the timed loop, so an iteration includes executing its 10,000
        // draws. One millisecond per iteration is therefore 100 ns per draw.
        glFinish();
    }
}

void Draws_baseline(benchmark::State& state) {
    Gpu g(1);
    if (!g.ok()) return state.SkipWithError("no GL window");
    g.context->drawTriangles(g.indices);  // the same state, set once
    for (auto _ : state) {
        // These raw draws depend on the program, attribute and index buffer bound by the context's
        // draw above; the null pointer is an offset into that index buffer.
        for (int i = 0; i < 10000; ++i) glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
        glFinish();
    }
}

BENCHMARK(Draws_context)->Name("Draws10000/context")->Unit(benchmark::kMillisecond);
BENCHMARK(Draws_baseline)->Name("Draws10000/baseline")->Unit(benchmark::kMillisecond);

// 128 vertex constant uniforms; one register changes between flushes.
rt::Ref<Program3D> constantsProgram(Gpu& g) {
    // All of vc0 to vc127 go into the position sum, so the linker has to keep each of them as an
    // active uniform.
    std::string vertex = "attribute vec4 va0;\nuniform vec4 vcPositionScale;\n";
    std::string sum = "va0";
    for (int i = 0; i < 128; ++i) {
        vertex += "uniform vec4 vc" + std::to_string(i) + ";\n";
        sum += " + vc" + std::to_string(i);
    }
    vertex += "void main() { gl_Position = (" + sum + ") * vcPositionScale; }\n";
    // Packs GLSL text behind a leading 0xB0 byte, because upload takes byte arrays where
    // uploadSources takes strings.
    auto code = [](const std::string& text) {
        auto b = kite::utils::ByteArray::_new(0);
        b->writeByte(0xB0);
        b->writeUTF(rt::String(text));
        return b;
    };
    auto p = g.context->createProgram(0);
    p->upload(code(vertex), code("precision mediump float;\nvoid main() { gl_FragColor = vec4(1.0); }\n"));
    g.context->setProgram(p);
    // The program has to be current before its uniforms are sent, as uniform calls act on the
    // program in use. Doing the first flush here keeps it out of the timed loops.
    g.context->flushGLProgram_();
    p->flush_();
    return p;
}

void UniformFlush_map(benchmark::State& state) {
    Gpu g(1);
    if (!g.ok()) return state.SkipWithError("no GL window");
    auto p = constantsProgram(g);
    // The shader declares 129 vertex uniforms, the numbered constants plus vcPositionScale; the
    // check expects just the 128 numbered ones in the map. A smaller map would make the comparison
    // meaningless, so the run stops.
    if (p->agalVertexUniformMap_->uniforms_.size() != 128) return state.SkipWithError("uniforms dropped by the linker");
    for (auto _ : state) {
        // Register 5 is marked again in each iteration, since otherwise a flush would have no new
        // change to send.
        p->markDirty_(true, 5, 1);
        p->flush_();
    }
}

void UniformFlush_baseline(benchmark::State& state) {
    Gpu g(1);
    if (!g.ok()) return state.SkipWithError("no GL window");
    auto p = constantsProgram(g);
    std::vector<GLint> locations;
    // Locations are gathered up front so that the loop times nothing but the uploads.
    for (auto& u : p->agalVertexUniformMap_->uniforms_) locations.push_back(u->location);
    auto* data = reinterpret_cast<const float*>(g.context->vertexConstants_->data());
    // A register is four floats, so upload r starts at float 4 * r: r = 5 reads floats 20 to 23.
    for (auto _ : state)
        for (size_t r = 0; r < locations.size(); ++r) glUniform4fv(locations[r], 1, data + 4 * r);
}

BENCHMARK(UniformFlush_map)->Name("UniformFlush1of128/map");
BENCHMARK(UniformFlush_baseline)->Name("UniformFlush1of128/baseline");

}  // namespace
