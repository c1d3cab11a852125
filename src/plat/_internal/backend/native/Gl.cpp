#include "plat/_internal/backend/native/Gl.h"

#include <GLES3/gl3.h>
#include <SDL.h>

#include <cstddef>

namespace plat::_internal::backend::native {

namespace {

// Without a current context the GL entry points are silent no-ops, and a read would "succeed" with the
// caller's buffer untouched. SDL tracks the context it made current on this thread, whichever of EGL or GLX
// is underneath.
bool hasCurrentContext() { return SDL_GL_GetCurrentContext() != nullptr; }

}  // namespace

bool plat_gl_has_context() { return hasCurrentContext(); }

bool plat_gl_clear(float red, float green, float blue, float alpha) {
    if (!hasCurrentContext()) return false;
    glClearColor(red, green, blue, alpha);
    glClear(GL_COLOR_BUFFER_BIT);
    return true;
}

bool plat_gl_clear_rect(int x, int y, int width, int height, float red, float green, float blue, float alpha) {
    if (!hasCurrentContext() || width < 0 || height < 0) return false;
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, width, height);
    glClearColor(red, green, blue, alpha);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    return true;
}

bool plat_gl_read_pixels(int x, int y, int width, int height, std::span<std::uint8_t> rgba) {
    if (!hasCurrentContext() || width <= 0 || height <= 0) return false;
    // Divides instead of multiplying, so that no size can overflow.
    if (rgba.size() / 4 / static_cast<std::size_t>(width) < static_cast<std::size_t>(height)) return false;
    // A stale error from earlier work must not be blamed on this read. Bounded, since GL keeps one flag per
    // error kind and a driver in a bad state might never clear them.
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
    // Rows of RGBA bytes are always 4-byte aligned, so the default pack alignment already gives tight rows.
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return glGetError() == GL_NO_ERROR;
}

}  // namespace plat::_internal::backend::native
