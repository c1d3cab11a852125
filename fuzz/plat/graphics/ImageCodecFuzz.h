#pragma once
// One image decoder on any bytes: the header-only read and the full decode either both refuse the bytes
// or agree on the size, and decoded pixels fill exactly width × height × 4 bytes. Each codec's target
// includes this with its decoder, so that its seed corpus keeps the fuzzer inside that format.
#include <cstddef>
#include <cstdint>
#include <span>

#include "plat/graphics/Image.h"

namespace fuzz {

using Decode = rt::Ref<plat::graphics::Image> (*)(std::span<const uint8_t>, bool);

inline void checkDecoder(Decode decode, const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    rt::Ref<plat::graphics::Image> header = decode(bytes, false);
    rt::Ref<plat::graphics::Image> image = decode(bytes, true);
    if (!image) return;
    if (!image->buffer || !image->buffer->data) __builtin_trap();
    if (image->buffer->data->byteLength != int64_t{image->width} * image->height * 4) __builtin_trap();
    // A file whose pixels decode has a readable header of the same size.
    if (!header || header->width != image->width || header->height != image->height) __builtin_trap();
}

}  // namespace fuzz
