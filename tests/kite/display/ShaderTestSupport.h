#pragma once
// Shaders for the tests: a GPU context whose GL interface only records its calls (no GL behind it), a
// shader made from sources, and value arrays for parameters.
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "kite/display/Shader.h"
#include "kite/display3D/Context3D.h"
#include "kite/display3D/_internal/Context3DState.h"
#include "plat/graphics/_internal/NativeOpenGLRenderContext.h"

namespace kite::display::testing {

using GL = plat::graphics::_internal::NativeOpenGLRenderContext;

// A context without window: its GL interface records every call and sends none.
struct RecordingContext {
    rt::Ref<display3D::Context3D> context = rt::make<display3D::Context3D>(static_cast<display::Stage*>(nullptr));
    std::shared_ptr<std::vector<std::string>> calls = std::make_shared<std::vector<std::string>>();
    RecordingContext() {
        context->gl = rt::make<GL>("OpenGL ES 3.0 Mesa");
        context->gl->contextLost_();
        context->gl->record_ = calls;
    }
    // The calls since the last take.
    std::vector<std::string> take() { return std::exchange(*calls, {}); }
};

// A plain shader with the two sources, its declarations discovered.
inline rt::Ref<Shader> shaderOf(std::string_view vertex, std::string_view fragment = "") {
    auto s = rt::make<Shader>();
    s->set_glVertexSource(rt::String(vertex));
    s->set_glFragmentSource(rt::String(fragment));
    s->initGL_();
    return s;
}

template <class T>
rt::Ref<typename ShaderValues<T>::type> valuesOf(std::initializer_list<T> values) {
    auto v = rt::make<typename ShaderValues<T>::type>();
    for (const T& x : values) v->items.push_back(static_cast<typename ShaderValues<T>::type::Store>(x));
    return v;
}

}  // namespace kite::display::testing
