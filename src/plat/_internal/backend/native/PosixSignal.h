#pragma once
// SIGTERM and SIGINT, answered so that they end the process whatever it is doing. The first one asks the
// loop to end, which it sees between two events or frames; if the process is still there a grace period
// later (a frame that takes seconds, an exit listener that cancels), it ends at once by that signal. A
// second one ends it at once.
#include <cstdint>

namespace plat::_internal::backend::native {

// Installs the handlers, replacing the window library's (which only queue a quit event that nothing
// reads while a frame runs), and the thread that keeps the grace period; once per process.
void plat_signal_watch_quit();

// The grace period in milliseconds, 500 unless set: with the time a loaded machine takes to end the
// process, about a second in all. It applies to the next first signal.
void plat_signal_set_quit_grace(int32_t ms);

// Whether a SIGTERM or SIGINT arrived since the handlers were installed.
bool plat_signal_quit_requested();

}  // namespace plat::_internal::backend::native
