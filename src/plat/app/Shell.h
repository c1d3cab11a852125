#pragma once

namespace plat::app {

// Registers the application shell's classes: signals, application, modules, windows, event records,
// devices, key codes, cursors, displays and the clipboard.
void registerShellClasses();

}  // namespace plat::app
