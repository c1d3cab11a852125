#pragma once
// Writes images as BMP bytes, bottom row first, from their straight RGBA colours.
#include <optional>

#include "plat/graphics/_internal/BMPType.h"
#include "plat/graphics/Image.h"

namespace plat::graphics::_internal {

class BMP {
public:
    // Never null; a missing type means RGB. The caller's image is not changed.
    static rt::Ref<plat::graphics::Image::Bytes> encode(const plat::graphics::Image& image,
                                                        std::optional<BMPType> type = std::nullopt);
    static void registerClass();
};

}  // namespace plat::graphics::_internal
