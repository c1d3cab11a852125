#pragma once
// What a window draws with: its kind ("opengl", "opengles" or "cairo"), the kind's version, the attributes
// it was made from, and the object to draw through. A new render context has every field null.
#include "runtime/Dynamic.h"

namespace rt {
class Anon;
}
namespace plat::ui {
class Window;
}
namespace plat::graphics::_internal {
class NativeOpenGLRenderContext;
}
namespace plat::graphics::cairo {
class Cairo;
}

namespace plat::graphics {

class RenderContext : public rt::Object {
public:
    using GlContext = plat::graphics::_internal::NativeOpenGLRenderContext;

    rt::Ref<rt::Anon> attributes;
    rt::Ref<graphics::cairo::Cairo> cairo;
    rt::Dynamic canvas2D;
    rt::Dynamic dom;
    rt::Dynamic plugin;
    rt::Ref<GlContext> gl;
    rt::Ref<GlContext> gles2;
    rt::Ref<GlContext> gles3;
    rt::String type;
    rt::String version;
    rt::Ref<GlContext> webgl;
    rt::Ref<GlContext> webgl2;
    // The window owns its context; a context held elsewhere, or given a window by name, must not keep
    // pointing at a window that is gone.
    rt::WeakRef<ui::Window> window;

    ~RenderContext() override;

    static void registerClass();
};

}  // namespace plat::graphics
