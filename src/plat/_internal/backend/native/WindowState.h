#pragma once

// What an opaque Window is. Only the back end's .cpp files include this; it stays free of SDL's headers so that
// including it costs nothing.

struct SDL_Window;

namespace plat::_internal::backend::native {

struct Window {
    SDL_Window* sdl = nullptr;
};

}  // namespace plat::_internal::backend::native
