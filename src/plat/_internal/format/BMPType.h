#pragma once
// The BMP variant that BMP::encode writes: RGB (24 bits, padded rows), BITFIELD (32 bits with masks),
// ICO (an icon's image without file header, with its AND mask).

namespace plat::_internal::format {

enum class BMPType : int { RGB = 0, BITFIELD = 1, ICO = 2 };

}  // namespace plat::_internal::format
