#pragma once
// Where an image's pixels live. Every image of this system is DATA: its pixels are in its buffer's data.

namespace plat::graphics {

enum class ImageType : int { CANVAS = 0, DATA = 1, PLUGIN = 2, CUSTOM = 3 };

}  // namespace plat::graphics
