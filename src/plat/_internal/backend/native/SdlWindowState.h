#pragma once

// What an opaque SdlWindow is. Only the back end's .cpp files include this; it stays free of SDL's headers so that
// including it costs nothing.
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Surface;

namespace plat::_internal::backend::native {

struct SdlWindow {
    SDL_Window* sdl = nullptr;
    void* gl = nullptr;           // SDL_GLContext of a window made with its own context, else null
    SDL_Surface* locked = nullptr;  // the window surface while a software frame is drawn into it
    // Our own ARGB8888 pixels when the window surface has another format; blitted at the flip.
    std::vector<uint32_t> buffer;
    int32_t bufferWidth = 0;
    int32_t bufferHeight = 0;
    std::string glFailure;  // why a window that asked for a GL context draws in software
    // A size asked for while full screen, applied when the window leaves full screen; 0 when none.
    int32_t windowedWidth = 0;
    int32_t windowedHeight = 0;
};

}  // namespace plat::_internal::backend::native
