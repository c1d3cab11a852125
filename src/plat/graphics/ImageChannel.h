#pragma once
// One colour channel of a pixel.
#include "runtime/ByNameTraits.h"

namespace plat::graphics {

enum class ImageChannel : int { RED = 0, GREEN = 1, BLUE = 2, ALPHA = 3 };

}  // namespace plat::graphics

template <>
struct rt::EnumNames<plat::graphics::ImageChannel> {
    static constexpr std::string_view name = "plat.graphics.ImageChannel";
    static constexpr std::string_view values[] = {"RED", "GREEN", "BLUE", "ALPHA"};
};
