#pragma once
// One colour channel of a pixel.

namespace plat::graphics {

enum class ImageChannel : int { RED = 0, GREEN = 1, BLUE = 2, ALPHA = 3 };

}  // namespace plat::graphics
