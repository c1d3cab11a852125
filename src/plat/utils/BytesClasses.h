#pragma once

namespace plat::utils {
// Registers the byte buffers, typed arrays, pointers, pools, Base64, BMP kinds and codecs by name.
void registerBytesClasses();
}  // namespace plat::utils
