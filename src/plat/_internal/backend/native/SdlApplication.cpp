#include "plat/_internal/backend/native/SdlApplication.h"

#include <SDL.h>

namespace plat::_internal::backend::native {

bool plat_application_init() {
    // Audio goes through OpenAL, so SDL's own audio subsystem stays off.
    return SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
}

void plat_application_quit() { SDL_Quit(); }

bool plat_application_poll_quit() {
    bool quit = false;
    SDL_Event event;
    // Keep draining after a quit request, so that no stale events are left for the next poll.
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) quit = true;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) quit = true;
    }
    return quit;
}

}  // namespace plat::_internal::backend::native
