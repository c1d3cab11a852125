#pragma once

namespace kite::media {
// Registers the sound, channel, transform, mixer and video classes.
void registerClasses();
}  // namespace kite::media
