#pragma once
// The GL context object of a window: its kind and version, read once from the GL version string, and the
// lost-context state that the loop sets.
#include <string_view>

#include "runtime/Object.h"
#include "runtime/String.h"

namespace plat::graphics::_internal {

class NativeOpenGLRenderContext : public rt::Object {
public:
    explicit NativeOpenGLRenderContext(std::string_view versionString);

    rt::String type;   // "opengles" or "opengl"
    double version = 2;
    bool isContextLost_ = false;

    // The context is gone: later calls must not reach the GL.
    void contextLost_();

    // The process-wide current context of the GL binding; set by the first GL window.
    static rt::Ref<NativeOpenGLRenderContext> current;

    // "opengles" when the string holds "OpenGL ES", else "opengl"; the version is the first run of digits,
    // an optional dot and one optional digit, read as a number, or 2 when there is none.
    static rt::String typeOf(std::string_view versionString);
    static double versionOf(std::string_view versionString);

    static void registerClass();
};

}  // namespace plat::graphics::_internal
