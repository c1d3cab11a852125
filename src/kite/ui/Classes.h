#pragma once

namespace kite::ui {
// Registers the mouse, cursor, keyboard and game input classes.
void registerClasses();
}  // namespace kite::ui
