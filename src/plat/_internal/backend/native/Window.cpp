#include "plat/_internal/backend/native/Window.h"

#include "plat/_internal/backend/native/WindowState.h"

#include <SDL.h>

namespace plat::_internal::backend::native {

namespace {

// The context attributes decide which GL library and visual SDL picks for the window, so they are set before
// the window is created, not when the context is.
void requestGlEs3() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    // Eight bits a channel, so that colours read back are the bytes that were written.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

}  // namespace

void WindowRelease::operator()(Window* window) const noexcept {
    if (window->gl) SDL_GL_DeleteContext(window->gl);
    SDL_DestroyWindow(window->sdl);
    delete window;
}

WindowHandle plat_window_create(const WindowOptions& options) {
    if (options.width <= 0 || options.height <= 0) return {};
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.gl) {
        requestGlEs3();
        flags |= SDL_WINDOW_OPENGL;
    }
    SDL_Window* sdl = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                       options.width, options.height, flags);
    if (!sdl) return {};
    auto* w = new Window;
    w->sdl = sdl;
    return WindowHandle(w);
}

void plat_window_close(WindowHandle& window) { window.reset(); }

}  // namespace plat::_internal::backend::native
