#pragma once
// A real headless ES window with the display framework's classes, a stand-in stage on it and the stage's
// GPU context, current and ready to draw; helpers to record GL calls, to draw with a small GLSL program
// and to read pixels back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kite/Classes.h"
#include "kite/display/Stage.h"
#include "kite/display3D/Context3D.h"
#include "kite/display3D/IndexBuffer3D.h"
#include "kite/display3D/Program3D.h"
#include "kite/display3D/VertexBuffer3D.h"
#include "kite/display3D/_internal/Context3DState.h"
#include "plat/app/ShellFixture.h"
#include "plat/graphics/_internal/NativeOpenGLRenderContext.h"
#include "runtime/Anon.h"

namespace kite::display3D::testing {

using GL = plat::graphics::_internal::NativeOpenGLRenderContext;

// "name(a, b, ...)" as the GL interface records a call.
template <class... A>
std::string call(const char* name, const A&... args) {
    std::string s = std::string(name) + "(";
    bool first = true;
    auto add = [&](const auto& v) {
        if (!first) s += ", ";
        first = false;
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, bool>) s += v ? "true" : "false";
        else if constexpr (std::is_arithmetic_v<std::decay_t<decltype(v)>>) s += std::to_string(v);
        else s += v;
    };
    (add(args), ...);
    return s + ")";
}

// One window and GL context per test suite (opening one costs more than most tests): each test gets a new
// stage and Context3D on it, with the GL context put back to a new context's state (what a new state
// record assumes) and the back buffer cleared; classes are registered anew for every test as before.
struct GpuFixture : plat::testing::ShellFixture {
    static void SetUpTestSuite() {}
    static void TearDownTestSuite() {
        if (!shared().app) return;
        plat::registerClasses();
        kite::registerClasses();
        auto& s = shared();
        s.window->onClose->removeAll();
        s.window->backend_->close();
        s = {};
        rt::Registry::reset();
    }
    void SetUp() override {
        plat::registerClasses();
        kite::registerClasses();
        auto& s = shared();
        if (!s.app) {
            s.app = rt::make<plat::app::Application>();
            s.window = s.app->createWindow(attributes({{"width", 64}, {"height", 48}}));
        } else {
            s.window->scale_ = 1;
            s.window->resize(64, 48);
        }
        plat::_internal::backend::native::plat_flush_events();
        app = s.app;
        plat::app::Application::current = app;
        window = s.window;
        ASSERT_TRUE(window);
        window->backend_->render();
        gl = window->context ? window->context->webgl : nullptr;
        ASSERT_TRUE(gl);
        if (!GL::current) GL::current = gl;
        gl->fakeExtensions_.clear();
        gl->fakeParameters_.clear();
        gl->isContextLost_ = false;
        freshGL();
        stage = rt::make<display::Stage>(window.get(), 0xFFFFFF);
        context = rt::make<Context3D>(stage.get());
        stage->context3D = context;
        ASSERT_EQ(context->gl, gl);
        context->configureBackBuffer(64, 48, 0, true, false);
    }
    void TearDown() override {
        if (stage) stage->context3D = nullptr;
        if (gl) gl->record_ = nullptr;
        context = nullptr;
        stage = nullptr;
        vertices = nullptr;
        indices = nullptr;
        // Windows a test opened itself close; the suite's own stays for the next test.
        for (auto& w : std::vector<rt::Ref<plat::ui::Window>>(app->windows_)) {
            if (w == shared().window) continue;
            w->onClose->removeAll();
            w->backend_->close();
        }
        window = nullptr;
        app = nullptr;
        rt::Registry::reset();
        plat::system::System::unpinClock_();
    }

    // The GL state of a new context (the defaults of a new state record), nothing bound, the back buffer
    // transparent black.
    void freshGL() {
        gl->bindFramebuffer(GL::FRAMEBUFFER, 0);
        gl->bindRenderbuffer(GL::RENDERBUFFER, 0);
        gl->useProgram(0);
        gl->bindBuffer(GL::ARRAY_BUFFER, 0);
        gl->bindBuffer(GL::ELEMENT_ARRAY_BUFFER, 0);
        for (int32_t i = 0; i < 16; ++i) gl->disableVertexAttribArray(i);
        for (int32_t unit = 7; unit >= 0; --unit) {
            gl->activeTexture(GL::TEXTURE0 + unit);
            gl->bindTexture(GL::TEXTURE_2D, 0);
            gl->bindTexture(GL::TEXTURE_CUBE_MAP, 0);
        }
        for (int32_t capability : {GL::BLEND, GL::CULL_FACE, GL::DEPTH_TEST, GL::SCISSOR_TEST, GL::STENCIL_TEST})
            gl->disable(capability);
        gl->blendFunc(GL::ONE, GL::ZERO);
        gl->blendEquation(GL::FUNC_ADD);
        gl->colorMask(true, true, true, true);
        gl->cullFace(GL::BACK);
        gl->frontFace(GL::CCW);
        gl->depthMask(true);
        gl->depthFunc(GL::LESS);
        gl->stencilOpSeparate(GL::FRONT_AND_BACK, GL::KEEP, GL::KEEP, GL::KEEP);
        gl->stencilFunc(GL::ALWAYS, 0, 0xFF);
        gl->stencilMask(0xFF);
        gl->viewport(0, 0, 64, 48);
        gl->scissor(0, 0, 64, 48);
        gl->clearColor(0, 0, 0, 0);
        gl->clearStencil(0);
        gl->clear(GL::COLOR_BUFFER_BIT | GL::DEPTH_BUFFER_BIT | GL::STENCIL_BUFFER_BIT);
    }

    // Starts recording; the calls made from now on.
    std::vector<std::string>& record() {
        gl->record_ = std::make_shared<std::vector<std::string>>();
        return *gl->record_;
    }

    // Byte code in the converter's GLSL form: 0xB0, then the text with its 16-bit length.
    static utils::ByteArray::Ref glslCode(std::string_view text) {
        auto b = utils::ByteArray::_new(0);
        b->writeByte(0xB0);
        b->writeUTF(rt::String(text));
        return b;
    }

    // A GLSL program drawing kite_Position (2 floats) in one colour.
    rt::Ref<Program3D> colourProgram(const char* colour) {
        auto p = context->createProgram(1);
        p->uploadSources("attribute vec4 kite_Position;\nvoid main() { gl_Position = kite_Position; }\n",
                         std::string("void main() { gl_FragColor = vec4(") + colour + "); }\n");
        return p;
    }
    // A quad from (x0, y0) to (x1, y1) in clip space, two floats a vertex, with its six indices.
    void quad(double x0, double y0, double x1, double y1) {
        vertices = context->createVertexBuffer(4, 2);
        auto v = rt::make<_Vector::FloatVector>();
        for (double d : {x0, y0, x1, y0, x0, y1, x1, y1}) v->push(d);
        vertices->uploadFromVector(v, 0, 4);
        if (!indices) {
            indices = context->createIndexBuffer(6);
            auto i = rt::make<_Vector::IntVector>();
            for (int32_t n : {0, 1, 2, 2, 1, 3}) i->push(n);
            indices->uploadFromVector(i, 0, 6);
        }
        context->setVertexBufferAt(0, vertices, 0, 2);
    }
    // RGBA of the bound framebuffer at (x, y), GL's origin at the lower left.
    std::vector<int> pixel(int x, int y) {
        plat::utils::UInt8Array out(4);
        gl->readPixels(x, y, 1, 1, GL::RGBA, GL::UNSIGNED_BYTE, out.view.get());
        return {out.get(0), out.get(1), out.get(2), out.get(3)};
    }

    rt::Ref<plat::ui::Window> window;
    rt::Ref<display::Stage> stage;
    rt::Ref<Context3D> context;
    rt::Ref<GL> gl;
    rt::Ref<VertexBuffer3D> vertices;
    rt::Ref<IndexBuffer3D> indices;

private:
    struct Shared {
        rt::Ref<plat::app::Application> app;
        rt::Ref<plat::ui::Window> window;
    };
    static Shared& shared() {
        static Shared s;
        return s;
    }
};

}  // namespace kite::display3D::testing
