#include "plat/graphics/_internal/NativeOpenGLRenderContext.h"

#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"

namespace plat::graphics::_internal {

rt::Ref<NativeOpenGLRenderContext> NativeOpenGLRenderContext::current;

NativeOpenGLRenderContext::NativeOpenGLRenderContext(std::string_view versionString)
    : type(typeOf(versionString)), version(versionOf(versionString)) {}

void NativeOpenGLRenderContext::contextLost_() { isContextLost_ = true; }

rt::String NativeOpenGLRenderContext::typeOf(std::string_view s) {
    return rt::String(s.find("OpenGL ES") != std::string_view::npos ? "opengles" : "opengl");
}

// The first match of [0-9]+[.]?[0-9]? read as a number; 2 when the string holds no digit.
double NativeOpenGLRenderContext::versionOf(std::string_view s) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    size_t i = 0;
    while (i < s.size() && !digit(s[i])) ++i;
    if (i == s.size()) return 2;
    size_t end = i;
    while (end < s.size() && digit(s[end])) ++end;
    if (end < s.size() && s[end] == '.') {
        ++end;
        if (end < s.size() && digit(s[end])) ++end;
    }
    double v = 2;
    if (!rt::num::parseFloat(s.substr(i, end - i), v)) return 2;
    return v;
}

void NativeOpenGLRenderContext::registerClass() {
    rt::Registry::addResetHook([] { current = nullptr; });
    rt::ClassBuilder<NativeOpenGLRenderContext>("plat._internal.backend.native.NativeOpenGLRenderContext")
        .field("type", &NativeOpenGLRenderContext::type)
        .field("version", &NativeOpenGLRenderContext::version)
        .field("__isContextLost", &NativeOpenGLRenderContext::isContextLost_)
        .method("__contextLost", &NativeOpenGLRenderContext::contextLost_);
}

}  // namespace plat::graphics::_internal
