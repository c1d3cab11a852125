#pragma once
// The encodings that Image::encode writes.

namespace plat::graphics {

enum class ImageFileFormat : int { BMP = 0, JPEG = 1, PNG = 2 };

}  // namespace plat::graphics
