#include "plat/_internal/backend/native/ImageCodec.h"

#include "plat/_internal/backend/native/Error.h"
#include "plat/_internal/backend/native/PosixFile.h"

#include <climits>
#include <csetjmp>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include <png.h>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

namespace plat::_internal::backend::native {

namespace {

constexpr int64_t kMaxSide = 16384;
constexpr int64_t kMaxPixels = int64_t{1} << 26;

bool sizeAllowed(int64_t w, int64_t h) {
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels;
}

// Every failed decode leaves its reason in plat_get_error() and gives nothing.
std::nullopt_t failDecode(std::string_view reason) {
    plat_set_error(reason);
    return std::nullopt;
}

std::nullopt_t failSize(int64_t w, int64_t h) {
    return failDecode("Image size " + std::to_string(w) + "x" + std::to_string(h) + " is not supported");
}

bool hasPngSignature(std::span<const uint8_t> b) {
    static constexpr uint8_t sig[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    return b.size() >= 8 && std::memcmp(b.data(), sig, 8) == 0;
}

bool hasJpegSignature(std::span<const uint8_t> b) { return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }

// --- PNG ---

std::nullopt_t failPng(const png_image& image) { return failDecode(std::string("PNG: ") + image.message); }

struct PngImage {
    png_image image;
    PngImage() {
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
    }
    ~PngImage() { png_image_free(&image); }
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;
};

// The fields of the header chunk, which must come first, at fixed offsets after the signature.
bool isInterlaced16Bit(std::span<const uint8_t> b) {
    return b.size() >= 29 && std::memcmp(b.data() + 12, "IHDR", 4) == 0 && b[24] == 16 && b[28] == 1;
}

// libpng's full interface, for what the simplified one gets wrong: it scrambles the channels of
// interlaced 16-bit images. Errors long-jump back into pngReadFull, which holds only trivially
// destructible locals.
struct PngSource {
    std::span<const uint8_t> bytes;
    size_t pos = 0;
};

void pngReadBytes(png_structp png, png_bytep out, size_t count) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > src->bytes.size() - src->pos) png_error(png, "read beyond end of data");
    std::memcpy(out, src->bytes.data() + src->pos, count);
    src->pos += count;
}
// The library's message becomes the reason before the jump.
void pngErrorExit(png_structp png, png_const_charp message) {
    plat_set_error(std::string("PNG: ") + (message ? message : "error"));
    png_longjmp(png, 1);
}
void pngSilent(png_structp, png_const_charp) {}

struct PngReader {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngErrorExit, pngSilent);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    ~PngReader() { png_destroy_read_struct(&png, &info, nullptr); }
    PngReader() = default;
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;
};

// Decodes into `rows` (height rows of width × 4 bytes) as RGBA32 with the simplified interface's
// conversions: 16-bit values scaled with rounding, transparency and grey expanded, and the file's gamma
// (sRGB when it has none) converted to sRGB. False on a library error or a size other than expected.
bool pngReadFull(png_structp png, png_infop info, PngSource* src, png_bytep* rows, png_uint_32 width,
                 png_uint_32 height) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, src, pngReadBytes);
    png_read_info(png, info);
    if (png_get_image_width(png, info) != width || png_get_image_height(png, info) != height) {
        plat_set_error("PNG: header changed between reads");
        return false;
    }
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    if ((png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) == 0 && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_fixed_point fileGamma = PNG_DEFAULT_sRGB;
    png_get_gAMA_fixed(png, info, &fileGamma);
    png_set_gamma_fixed(png, PNG_DEFAULT_sRGB, fileGamma);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t{width} * 4) {
        plat_set_error("PNG: unsupported pixel layout");
        return false;
    }
    png_read_image(png, rows);
    return true;
}

// Fills `out.pixels`, sized for `out`'s width and height, through the full interface.
bool pngDecodeFull(std::span<const uint8_t> bytes, DecodedImage& out) {
    PngReader reader;
    if (!reader.info) {
        plat_set_error("Out of memory");
        return false;
    }
    PngSource src{bytes};
    const size_t rowBytes = static_cast<size_t>(out.width) * 4;
    std::vector<png_bytep> rows(static_cast<size_t>(out.height));
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = out.pixels.data() + y * rowBytes;
    return pngReadFull(reader.png, reader.info, &src, rows.data(), static_cast<png_uint_32>(out.width),
                       static_cast<png_uint_32>(out.height));
}

// --- JPEG ---
// libjpeg reports a fatal error through error_exit, which must not return. It long-jumps back into the
// function that called the library; those functions hold only trivially destructible locals, so no C++
// destructor is skipped.

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// The library's message becomes the reason before the jump.
void jpegErrorExit(j_common_ptr cinfo) {
    char message[JMSG_LENGTH_MAX] = {};
    (*cinfo->err->format_message)(cinfo, message);
    plat_set_error(std::string("JPEG: ") + (message[0] ? message : "error"));
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}
void jpegSilent(j_common_ptr) {}
void jpegSilentLevel(j_common_ptr, int) {}

void jpegInitError(JpegError& err) {
    jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.output_message = jpegSilent;
    err.mgr.emit_message = jpegSilentLevel;
}

// Reads the header; false on a library error.
bool jpegReadHeader(jpeg_decompress_struct* cinfo, JpegError* err, const uint8_t* data, size_t size) {
    if (setjmp(err->jump)) return false;
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
    jpeg_save_markers(cinfo, JPEG_APP0 + 14, 16);  // the colour-transform segment, read by hasApp14
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) {
        plat_set_error("JPEG: no image");
        return false;
    }
    // libjpeg gives no RGB from four-channel ink data: it comes out as CMYK and is converted here.
    const bool ink = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = ink ? JCS_CMYK : JCS_EXT_RGBA;
    return true;
}

// CMYK to RGBA in place, as the usual naive conversion: R = 255 × (1 − C) × (1 − K). A file with an
// APP14 colour-transform marker stores every ink inverted (255 − value, the layout its writers use), so
// there the stored values are the (1 − ink) factors themselves.
void cmykToRgba(uint8_t* pixels, size_t count, bool inverted) {
    for (size_t i = 0; i < count; ++i, pixels += 4) {
        const unsigned flip = inverted ? 0 : 255;
        const unsigned k = pixels[3] ^ flip;
        for (int c = 0; c < 3; ++c) pixels[c] = static_cast<uint8_t>(((pixels[c] ^ flip) * k + 127) / 255);
        pixels[3] = 255;
    }
}

// Whether the file has an APP14 colour-transform segment (12 bytes at least), whose writers store inks
// inverted.
bool hasApp14(const jpeg_decompress_struct* cinfo) {
    for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 14 && m->original_length >= 12) return true;
    return false;
}

// Decodes all scanlines into `out` (width × height × 4 bytes); false on a library error.
bool jpegReadPixels(jpeg_decompress_struct* cinfo, JpegError* err, uint8_t* out) {
    if (setjmp(err->jump)) return false;
    jpeg_start_decompress(cinfo);
    if (cinfo->output_components != 4) {
        plat_set_error("JPEG: unsupported colour space");
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(cinfo->output_width) * 4;
    const bool inverted = hasApp14(cinfo);
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = out + static_cast<size_t>(cinfo->output_scanline) * rowBytes;
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1) {
            plat_set_error("JPEG: truncated data");
            return false;
        }
        if (cinfo->out_color_space == JCS_CMYK) cmykToRgba(row, cinfo->output_width, inverted);
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

void jpegDestroy(jpeg_decompress_struct* cinfo, JpegError* err) {
    if (setjmp(err->jump)) return;
    jpeg_destroy_decompress(cinfo);
}

struct JpegOut {
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    ~JpegOut() { std::free(buffer); }
};

bool jpegCompress(jpeg_compress_struct* cinfo, JpegError* err, JpegOut* out, const uint8_t* pixels, int32_t w,
                  int32_t h, int64_t stride, int quality, uint8_t* rowBuffer) {
    if (setjmp(err->jump)) return false;
    jpeg_mem_dest(cinfo, &out->buffer, &out->size);
    cinfo->image_width = static_cast<JDIMENSION>(w);
    cinfo->image_height = static_cast<JDIMENSION>(h);
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        const uint8_t* src = pixels + static_cast<int64_t>(cinfo->next_scanline) * stride;
        for (int32_t x = 0; x < w; ++x) {
            rowBuffer[x * 3] = src[x * 4];
            rowBuffer[x * 3 + 1] = src[x * 4 + 1];
            rowBuffer[x * 3 + 2] = src[x * 4 + 2];
        }
        JSAMPROW row = rowBuffer;
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

void jpegDestroy(jpeg_compress_struct* cinfo, JpegError* err) {
    if (setjmp(err->jump)) return;
    jpeg_destroy_compress(cinfo);
}

}  // namespace

std::optional<DecodedImage> plat_png_decode_bytes(std::span<const uint8_t> bytes, bool decodeData) {
    if (!hasPngSignature(bytes)) return failDecode("Not a PNG file");
    PngImage png;
    if (!png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size())) return failPng(png.image);
    if (!sizeAllowed(png.image.width, png.image.height)) return failSize(png.image.width, png.image.height);
    DecodedImage out;
    out.width = static_cast<int32_t>(png.image.width);
    out.height = static_cast<int32_t>(png.image.height);
    if (!decodeData) return out;
    out.pixels.resize(static_cast<size_t>(out.width) * out.height * 4);
    if (isInterlaced16Bit(bytes)) return pngDecodeFull(bytes, out) ? std::optional(std::move(out)) : std::nullopt;
    png.image.format = PNG_FORMAT_RGBA;
    // 16-bit values without a colour space tag are sRGB-encoded, as 8-bit ones are, not linear.
    png.image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    if (!png_image_finish_read(&png.image, nullptr, out.pixels.data(), 0, nullptr)) return failPng(png.image);
    return out;
}

std::optional<DecodedImage> plat_jpeg_decode_bytes(std::span<const uint8_t> bytes, bool decodeData) {
    if (!hasJpegSignature(bytes)) return failDecode("Not a JPEG file");
    jpeg_decompress_struct cinfo;
    JpegError err;
    jpegInitError(err);
    cinfo.err = &err.mgr;
    if (setjmp(err.jump)) return std::nullopt;
    jpeg_create_decompress(&cinfo);

    std::optional<DecodedImage> result;
    const bool header = jpegReadHeader(&cinfo, &err, bytes.data(), bytes.size());
    if (header && !sizeAllowed(cinfo.image_width, cinfo.image_height)) {
        failSize(cinfo.image_width, cinfo.image_height);
    } else if (header) {
        DecodedImage out;
        out.width = static_cast<int32_t>(cinfo.image_width);
        out.height = static_cast<int32_t>(cinfo.image_height);
        if (!decodeData) {
            result = std::move(out);
        } else {
            out.pixels.resize(static_cast<size_t>(out.width) * out.height * 4);
            const bool read = jpegReadPixels(&cinfo, &err, out.pixels.data());
            if (read && (cinfo.output_width != static_cast<JDIMENSION>(out.width) ||
                         cinfo.output_height != static_cast<JDIMENSION>(out.height)))
                plat_set_error("JPEG: unsupported scaling");
            else if (read)
                result = std::move(out);
        }
    }
    jpegDestroy(&cinfo, &err);
    return result;
}

std::optional<std::vector<uint8_t>> plat_image_read_file(const std::string& path) { return plat_file_read_all(path); }

std::optional<DecodedImage> plat_png_decode_file(const std::string& path, bool decodeData) {
    auto bytes = plat_image_read_file(path);
    return bytes ? plat_png_decode_bytes(*bytes, decodeData) : std::nullopt;
}

std::optional<DecodedImage> plat_jpeg_decode_file(const std::string& path, bool decodeData) {
    auto bytes = plat_image_read_file(path);
    return bytes ? plat_jpeg_decode_bytes(*bytes, decodeData) : std::nullopt;
}

std::optional<DecodedImage> plat_image_load_bytes(std::span<const uint8_t> bytes) {
    if (hasPngSignature(bytes)) return plat_png_decode_bytes(bytes, true);
    if (hasJpegSignature(bytes)) return plat_jpeg_decode_bytes(bytes, true);
    return failDecode("Unsupported image format");
}

std::optional<DecodedImage> plat_image_load_file(const std::string& path) {
    auto bytes = plat_image_read_file(path);
    return bytes ? plat_image_load_bytes(*bytes) : std::nullopt;
}

std::optional<std::vector<uint8_t>> plat_png_encode(const uint8_t* pixels, int32_t width, int32_t height,
                                                    int64_t stride) {
    if (!pixels || !sizeAllowed(width, height) || stride < int64_t{width} * 4) return std::nullopt;
    PngImage png;
    png.image.width = static_cast<png_uint_32>(width);
    png.image.height = static_cast<png_uint_32>(height);
    png.image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The row stride counts components, which are bytes for 8-bit RGBA.
    if (stride > INT32_MAX) return std::nullopt;
    if (!png_image_write_to_memory(&png.image, nullptr, &size, 0, pixels, static_cast<png_int_32>(stride), nullptr))
        return std::nullopt;
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&png.image, out.data(), &size, 0, pixels, static_cast<png_int_32>(stride), nullptr))
        return std::nullopt;
    out.resize(size);
    return out;
}

std::optional<std::vector<uint8_t>> plat_jpeg_encode(const uint8_t* pixels, int32_t width, int32_t height,
                                                     int64_t stride, int32_t quality) {
    if (!pixels || !sizeAllowed(width, height) || stride < int64_t{width} * 4) return std::nullopt;
    quality = quality < 1 ? 1 : quality > 100 ? 100 : quality;
    jpeg_compress_struct cinfo;
    JpegError err;
    jpegInitError(err);
    cinfo.err = &err.mgr;
    if (setjmp(err.jump)) return std::nullopt;
    jpeg_create_compress(&cinfo);
    JpegOut out;
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    const bool ok = jpegCompress(&cinfo, &err, &out, pixels, width, height, stride, quality, row.data());
    jpegDestroy(&cinfo, &err);
    if (!ok || !out.buffer) return std::nullopt;
    return std::vector<uint8_t>(out.buffer, out.buffer + out.size);
}

}  // namespace plat::_internal::backend::native
