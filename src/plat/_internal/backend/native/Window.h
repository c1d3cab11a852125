#pragma once

#include "plat/_internal/backend/native/Handle.h"

#include <string>

namespace plat::_internal::backend::native {

struct Window;  // Opaque; defined in WindowState.h for the back end's sources only.

struct WindowRelease {
    void operator()(Window* window) const noexcept;
};
using WindowHandle = Handle<Window*, WindowRelease>;

struct WindowOptions {
    std::string title;
    int width = 0;
    int height = 0;
    bool resizable = false;
    // Prepares the window for an OpenGL ES 3 context (see plat_gl_context_create).
    bool gl = false;
};

// An empty handle when the window cannot be made (application not started, bad size, no GL ES support).
WindowHandle plat_window_create(const WindowOptions& options);

// Destroys the window now. Its GL context must be destroyed first.
void plat_window_close(WindowHandle& window);

}  // namespace plat::_internal::backend::native
