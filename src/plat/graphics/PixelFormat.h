#pragma once
// Pixel format codes of image buffers: RGBA32 0, ARGB32 1, BGRA32 2 (the byte order of one pixel in
// memory). The packed colours own the enumeration; images name it here.
#include "plat/math/RGBA.h"

namespace plat::graphics {

using PixelFormat = plat::math::PixelFormat;

}  // namespace plat::graphics
