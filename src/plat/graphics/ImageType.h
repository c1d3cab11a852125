#pragma once
// Where an image's pixels live. Every image of this system is DATA: its pixels are in its buffer's data.
#include "runtime/ByNameTraits.h"

namespace plat::graphics {

enum class ImageType : int { CANVAS = 0, DATA = 1, PLUGIN = 2, CUSTOM = 3 };

}  // namespace plat::graphics

template <>
struct rt::EnumNames<plat::graphics::ImageType> {
    static constexpr std::string_view name = "plat.graphics.ImageType";
    static constexpr std::string_view values[] = {"CANVAS", "DATA", "PLUGIN", "CUSTOM"};
};
