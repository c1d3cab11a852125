// Shader sources and shader-fill values are outside data. The first byte picks the part:
// - even: the rest is GLSL text, discovered as both sources of a shader; every object made is in the bag
//   under its name, in exactly one list, with lengths that follow its type;
// - odd: the rest drives a graphics shader's parameter values (counts and contents), a shader buffer's
//   update and a buffered update with fuzzed offsets and vertex counts, through a GL interface that only
//   records. No attribute pointer may reach past the uploaded floats for any vertex of the draw.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "kite/Classes.h"
#include "kite/display/GraphicsShader.h"
#include "kite/display/ShaderData.h"
#include "kite/display/ShaderParameterType.h"
#include "kite/display/_internal/ShaderBuffer.h"
#include "kite/display3D/Context3D.h"
#include "kite/display3D/_internal/Context3DState.h"
#include "plat/graphics/_internal/NativeOpenGLRenderContext.h"
#include "runtime/Registry.h"

namespace {

using namespace kite::display;
using GL = plat::graphics::_internal::NativeOpenGLRenderContext;

void check(bool ok) {
    if (!ok) std::abort();
}

template <class P>
void checkParameter(const Shader& s, const P& p) {
    // A name declared twice reaches the lists twice; the bag keeps one of them.
    check(s.data_->get(p.name.view()).get() != nullptr);
    check(p.length_ == ShaderParameterType::lengthOf(p.type));
    check(p.arrayLength_ == ShaderParameterType::arrayLengthOf(p.type));
}

void discover(std::string_view text) {
    auto s = rt::make<Shader>();
    s->set_glVertexSource(rt::String(text));
    s->set_glFragmentSource(rt::String(text));
    s->initGL_();
    for (auto& p : s->paramBool_) checkParameter(*s, *p);
    for (auto& p : s->paramFloat_) checkParameter(*s, *p);
    for (auto& p : s->paramInt_) checkParameter(*s, *p);
    for (auto& in : s->inputBitmapData_) check(!in->name.view().starts_with("gl_"));
}

// Reads "vertexAttribPointer(index, size, type, normalized, stride, offset)".
bool pointerOf(const std::string& call, long& size, long& stride, long& offset) {
    if (!call.starts_with("vertexAttribPointer(")) return false;
    long index, type;
    char normalized[8];
    return std::sscanf(call.c_str(), "vertexAttribPointer(%ld, %ld, %ld, %7[a-z], %ld, %ld)", &index, &size, &type,
                       normalized, &stride, &offset) == 6;
}

void buffered(fuzz::Input& in) {
    auto context = rt::make<kite::display3D::Context3D>(static_cast<Stage*>(nullptr));
    context->gl = rt::make<GL>("OpenGL ES 3.0");
    context->gl->contextLost_();
    auto calls = std::make_shared<std::vector<std::string>>();
    context->gl->record_ = calls;

    auto g = rt::make<GraphicsShader>();
    int32_t location = 0;
    auto fill = [&](auto& p) {
        p->index = location++;
        p->useArray_ = in.flag();
        const int n = in.below(40);
        if (n == 39) return;  // no value
        p->value = rt::make<typename std::decay_t<decltype(*p)>::Values>();
        for (int i = 0; i < n; ++i) p->value->items.push_back(in.take<int8_t>());
    };
    for (auto& p : g->paramFloat_) fill(p);
    for (auto& p : g->paramBool_) fill(p);
    auto buffer = rt::make<_internal::ShaderBuffer>();
    buffer->update(g.get());
    // Attached after the update, which would build the program: the recording GL compiles nothing.
    g->context_ = rt::WeakRef<kite::display3D::Context3D>(context);
    if (in.flag()) buffer->addFloatOverride(rt::String("kite_Alpha"), g->alpha_->value);
    const int32_t offset = in.take<int8_t>();
    const int32_t count = in.take<int8_t>();
    g->updateGLFromBuffer_(buffer.get(), offset, count);

    const long bytes = static_cast<long>(buffer->paramDataLength) * 4;
    for (const std::string& call : *calls) {
        long size, stride, offsetBytes;
        if (!pointerOf(call, size, stride, offsetBytes)) continue;
        check(offsetBytes >= 0 && count >= 0);
        // A draw of no vertices reads nothing through the pointer, wherever it points.
        if (count > 0) check(offsetBytes + (count - 1) * stride + size * 4 <= bytes);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = [] {
        kite::registerClasses();
        return true;
    }();
    (void)registered;
    fuzz::Input in(data, size);
    if (in.empty()) return 0;
    if (!in.flag()) discover(in.rest());
    else buffered(in);
    return 0;
}
