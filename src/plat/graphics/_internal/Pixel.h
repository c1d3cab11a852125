#pragma once
// Reading and writing one pixel of a buffer as a straight RGBA working colour, and the conversions of
// colour arguments between pixel formats. Internal to the pixel operations.
#include <cstdint>

#include "plat/graphics/ImageBuffer.h"
#include "plat/math/RGBA.h"

namespace plat::graphics::_internal::pixel {

using plat::graphics::ImageBuffer;
using plat::graphics::PixelFormat;
using plat::math::RGBA;

inline PixelFormat validFormat(PixelFormat f) {
    switch (f) {
        case PixelFormat::ARGB32:
        case PixelFormat::BGRA32: return f;
        default: return PixelFormat::RGBA32;
    }
}

// A colour argument given in `format`, as RGBA.
inline uint32_t fromFormat(uint32_t v, PixelFormat format) {
    switch (format) {
        case PixelFormat::ARGB32: return RGBA::fromARGB_(v).value;
        case PixelFormat::BGRA32: return RGBA::fromBGRA_(v).value;
        default: return v;
    }
}

// An RGBA result as a value of `format`.
inline uint32_t toFormat(uint32_t v, PixelFormat format) {
    switch (format) {
        case PixelFormat::ARGB32: return plat::math::ARGB::fromRGBA_(v).value;
        case PixelFormat::BGRA32: return plat::math::BGRA::fromRGBA_(v).value;
        default: return v;
    }
}

// The straight colour at `pos`.
inline RGBA read(const uint8_t* data, int64_t pos, const ImageBuffer& buffer) {
    RGBA c;
    c.readUInt8(data, static_cast<size_t>(pos), buffer.format, buffer.premultiplied);
    return c;
}

// Stores a straight colour at `pos`, premultiplied when the buffer is.
inline void write(uint8_t* data, int64_t pos, const ImageBuffer& buffer, RGBA c) {
    c.writeUInt8(data, static_cast<size_t>(pos), buffer.format, buffer.premultiplied);
}

// Position of the alpha byte within a pixel.
inline int alphaIndex(PixelFormat format) { return format == PixelFormat::ARGB32 ? 0 : 3; }

inline int32_t toInt(uint32_t v) { return static_cast<int32_t>(v); }

}  // namespace plat::graphics::_internal::pixel
