/*
 * Registers the render context for use by name. The plain fields go through the class builder,
 * while the window is added by hand as a property, because it is held weakly and needs converting
 * on each read and write.
 */
#include "plat/graphics/RenderContext.h"

#include "plat/graphics/_internal/NativeOpenGLRenderContext.h"
#include "plat/graphics/cairo/Cairo.h"
#include "plat/ui/Window.h"
#include "runtime/Anon.h"
#include "runtime/ClassBuilder.h"

namespace plat::graphics {

// Defined here because the header only declares the classes its references point to, while the
// includes above supply their definitions.
RenderContext::~RenderContext() = default;

void RenderContext::registerClass() {
    // Writing an object field by name stores null for a value of the wrong class.
    rt::ClassBuilder<RenderContext> b("plat.graphics.RenderContext");
    b.constructor<>()
        .field("attributes", &RenderContext::attributes)
        .field("cairo", &RenderContext::cairo)
        .field("canvas2D", &RenderContext::canvas2D)
        .field("dom", &RenderContext::dom)
        .field("plugin", &RenderContext::plugin)
        .field("gl", &RenderContext::gl)
        .field("gles2", &RenderContext::gles2)
        .field("gles3", &RenderContext::gles3)
        .field("type", &RenderContext::type)
        .field("version", &RenderContext::version)
        .field("webgl", &RenderContext::webgl)
        .field("webgl2", &RenderContext::webgl2);
    // A read locks the weak reference, so a window that is gone reads as an empty reference
    // instead of a dangling pointer.
    b.info().properties.push_back(rt::PropertyInfo{
        rt::String("window"),
        [](rt::Object& o) { return rt::Dynamic(static_cast<RenderContext&>(o).window.lock()); },
        [](rt::Object& o, const rt::Dynamic& v) {
            static_cast<RenderContext&>(o).window = rt::WeakRef<ui::Window>(dynamic_cast<ui::Window*>(v.asObject()));
        },
        true});
}

}  // namespace plat::graphics
