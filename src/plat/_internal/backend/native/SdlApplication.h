#pragma once

namespace plat::_internal::backend::native {

// Starts the video and event subsystems. False when no video driver can start (no display, no offscreen
// driver); nothing else in the back end that needs a window works then.
bool plat_application_init();

// Stops every subsystem. Windows and GL contexts must already be closed.
void plat_application_quit();

// Drains the pending OS events and tells whether the user asked to quit or to close a window.
bool plat_application_poll_quit();

}  // namespace plat::_internal::backend::native
