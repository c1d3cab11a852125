#pragma once

#include "plat/_internal/backend/native/Handle.h"
#include "plat/_internal/backend/native/Window.h"

namespace plat::_internal::backend::native {

struct GlContext;  // Opaque; an OpenGL ES 3 context bound to one window.

struct GlContextRelease {
    void operator()(GlContext* context) const noexcept;
};
using GlContextHandle = Handle<GlContext*, GlContextRelease>;

// An OpenGL ES 3 context for a window made with `gl` set, current on this thread once made. An empty handle
// when the window has no GL support or the driver offers no ES 3.
GlContextHandle plat_gl_context_create(const WindowHandle& window);

// Makes `context` current on this thread, drawing into `window`. False when either is empty or the driver
// refuses.
bool plat_gl_make_current(const WindowHandle& window, const GlContextHandle& context);

// Shows what was drawn into the window's back buffer.
void plat_gl_swap(const WindowHandle& window);

}  // namespace plat::_internal::backend::native
