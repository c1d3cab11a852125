#pragma once

namespace kite::net {
// Registers the URL request and loader classes and the net connection and stream.
void registerClasses();
}  // namespace kite::net
