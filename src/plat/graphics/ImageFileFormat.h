/*
 * Fixes the codes 0 to 2 and the names they carry in reflection; the name list stands in code
 * order.
 */
#pragma once
// The encodings that Image::encode writes.
#include "runtime/ByNameTraits.h"

namespace plat::graphics {

enum class ImageFileFormat : int { BMP = 0, JPEG = 1, PNG = 2 };

}  // namespace plat::graphics

template <>
struct rt::EnumNames<plat::graphics::ImageFileFormat> {
    static constexpr std::string_view name = "plat.graphics.ImageFileFormat";
    static constexpr std::string_view values[] = {"BMP", "JPEG", "PNG"};
};
