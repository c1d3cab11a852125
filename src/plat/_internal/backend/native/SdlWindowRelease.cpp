/*
 * Tears down a window in dependency order: GL context, SDL window, then the record itself.
 */
#include "plat/_internal/backend/native/Window.h"

#include "plat/_internal/backend/native/WindowState.h"

#include <SDL.h>

namespace plat::_internal::backend::native {

void WindowRelease::operator()(Window* window) const noexcept {
    if (window->gl) SDL_GL_DeleteContext(window->gl);
    SDL_DestroyWindow(window->sdl);
    // Deleted last, since the steps above read their pointers from it.
    delete window;
}

void plat_window_close(WindowHandle& window) { window.reset(); }

}  // namespace plat::_internal::backend::native
