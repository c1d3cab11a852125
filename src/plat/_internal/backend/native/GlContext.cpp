#include "plat/_internal/backend/native/GlContext.h"

#include "plat/_internal/backend/native/WindowState.h"

#include <GLES3/gl3.h>
#include <SDL.h>

#include <string_view>

namespace plat::_internal::backend::native {

struct GlContext {
    SDL_GLContext sdl = nullptr;
};

namespace {

// SDL reports the attributes that were asked for, not what the driver made, so the context is asked itself
// (SDL made it current on creation). Its version string always starts "OpenGL ES <major>.<minor>".
bool isGlEs3() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    constexpr std::string_view kPrefix = "OpenGL ES ";
    if (!version || std::string_view(version).substr(0, kPrefix.size()) != kPrefix) return false;
    char major = version[kPrefix.size()];
    return major >= '3' && major <= '9';
}

}  // namespace

void GlContextRelease::operator()(GlContext* context) const noexcept {
    SDL_GL_DeleteContext(context->sdl);
    delete context;
}

GlContextHandle plat_gl_context_create(const WindowHandle& window) {
    if (!window) return {};
    SDL_Window* sdl = window.get()->sdl;
    if ((SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL) == 0) return {};
    SDL_GLContext context = SDL_GL_CreateContext(sdl);
    if (!context) return {};
    if (!isGlEs3()) {
        SDL_GL_DeleteContext(context);
        return {};
    }
    return GlContextHandle(new GlContext{context});
}

bool plat_gl_make_current(const WindowHandle& window, const GlContextHandle& context) {
    if (!window || !context) return false;
    return SDL_GL_MakeCurrent(window.get()->sdl, context.get()->sdl) == 0;
}

void plat_gl_swap(const WindowHandle& window) {
    if (window) SDL_GL_SwapWindow(window.get()->sdl);
}

}  // namespace plat::_internal::backend::native
