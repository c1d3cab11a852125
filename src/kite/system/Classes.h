#pragma once

namespace kite::system {
// Registers the domains and the loader context, and makes the two current domains.
void registerClasses();
}  // namespace kite::system
