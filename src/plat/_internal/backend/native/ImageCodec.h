#pragma once
// PNG and JPEG decoding and encoding over libpng (its simplified API, and the full one for interlaced
// 16-bit images) and libjpeg-turbo. Decoders give RGBA32, straight alpha: 16-bit PNG values without a
// colour space tag count as sRGB, CMYK and YCCK JPEGs are converted to RGB. A library error is a failed
// decode, reported as an empty result with the library's message as plat_get_error() (libpng's and
// libjpeg's long jumps never cross a C++ frame with a destructor). Sizes beyond 16384 a side or 2^26
// pixels are refused after the header, before any pixel memory is allocated. Every decoder that gives
// nothing leaves its reason there.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace plat::_internal::backend::native {

struct DecodedImage {
    int32_t width = 0;
    int32_t height = 0;
    // width × height × 4 bytes, RGBA32 straight; empty when the pixels were not asked for.
    std::vector<uint8_t> pixels;
};

// `decodeData` false reads the header only and gives the size without pixels.
std::optional<DecodedImage> plat_png_decode_bytes(std::span<const uint8_t> bytes, bool decodeData = true);
std::optional<DecodedImage> plat_png_decode_file(const std::string& path, bool decodeData = true);
std::optional<DecodedImage> plat_jpeg_decode_bytes(std::span<const uint8_t> bytes, bool decodeData = true);
std::optional<DecodedImage> plat_jpeg_decode_file(const std::string& path, bool decodeData = true);

// Recognises PNG and JPEG by content and decodes them; anything else (GIF, WebP included) gives nothing,
// with the reason "Unsupported image format".
std::optional<DecodedImage> plat_image_load_bytes(std::span<const uint8_t> bytes);
std::optional<DecodedImage> plat_image_load_file(const std::string& path);

// Encodes width × height RGBA32 straight pixels, rows `stride` bytes apart. Nothing on failure.
std::optional<std::vector<uint8_t>> plat_png_encode(const uint8_t* pixels, int32_t width, int32_t height,
                                                    int64_t stride);
// `quality` is clamped to 1–100; alpha is dropped.
std::optional<std::vector<uint8_t>> plat_jpeg_encode(const uint8_t* pixels, int32_t width, int32_t height,
                                                     int64_t stride, int32_t quality);

// The whole content of a file, or nothing when it cannot be read.
std::optional<std::vector<uint8_t>> plat_image_read_file(const std::string& path);

}  // namespace plat::_internal::backend::native
