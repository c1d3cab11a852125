#include "plat/_internal/backend/native/ImageCodec.h"
#include "plat/_internal/backend/native/Error.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <png.h>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

namespace {

using namespace plat::_internal::backend::native;

// --- PNG fixtures, written with libpng's full interface ---

void appendBytes(png_structp png, png_bytep data, size_t size) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}
void noFlush(png_structp) {}

int channelsOf(int colorType) {
    switch (colorType) {
        case PNG_COLOR_TYPE_GRAY: return 1;
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
        case PNG_COLOR_TYPE_RGB: return 3;
        default: return 4;
    }
}

// A 16-bit PNG of `values` (channelsOf(colorType) a pixel, row by row); `gamma` 0 writes no gAMA chunk.
std::vector<uint8_t> png16(int colorType, bool interlaced, int width, int height, const std::vector<uint16_t>& values,
                           double gamma = 0) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendBytes, noFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 16, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (gamma > 0) png_set_gAMA(png, info, gamma);
    png_write_info(png, info);
    std::vector<uint8_t> raw(values.size() * 2);
    for (size_t i = 0; i < values.size(); ++i) {
        raw[2 * i] = static_cast<uint8_t>(values[i] >> 8);
        raw[2 * i + 1] = static_cast<uint8_t>(values[i]);
    }
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(channelsOf(colorType)) * 2;
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = raw.data() + y * rowBytes;
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// What an untagged 16-bit value is in 8 bits: value / 257, rounded.
uint8_t to8(uint16_t v) { return static_cast<uint8_t>((v * 255u + 32895u) >> 16); }

TEST(ImageCodecTest, SixteenBitPngsAreSrgbAndInterlacedOnesDecodeLikeTheirTwins) {
    // Untagged 16-bit grey is sRGB-encoded, as 8-bit grey is: 12336 is 48, not a linear value brightened.
    auto grey = plat_png_decode_bytes(png16(PNG_COLOR_TYPE_GRAY, false, 2, 1, {12336, 65535}));
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->pixels, std::vector<uint8_t>({48, 48, 48, 255, 255, 255, 255, 255}));

    // 9 × 7 pixels touch every pass of the interlacing; values with low bytes that round up and down.
    constexpr int w = 9, h = 7;
    std::srand(16);
    std::vector<uint16_t> values(w * h * 4);
    for (uint16_t& v : values) v = static_cast<uint16_t>(std::rand() & 0xFFFF);
    struct Case {
        int colorType;
        double gamma;
    };
    const Case cases[] = {{PNG_COLOR_TYPE_GRAY, 0},       {PNG_COLOR_TYPE_GRAY_ALPHA, 0}, {PNG_COLOR_TYPE_RGB, 0},
                          {PNG_COLOR_TYPE_RGB_ALPHA, 0}, {PNG_COLOR_TYPE_RGB_ALPHA, 1.0}, {PNG_COLOR_TYPE_RGB, 0.8}};
    for (const Case& c : cases) {
        const int n = channelsOf(c.colorType);
        const std::vector<uint16_t> own(values.begin(), values.begin() + w * h * n);
        auto flat = plat_png_decode_bytes(png16(c.colorType, false, w, h, own, c.gamma));
        auto interlaced = plat_png_decode_bytes(png16(c.colorType, true, w, h, own, c.gamma));
        ASSERT_TRUE(flat && interlaced) << c.colorType;
        EXPECT_EQ(interlaced->width, w);
        EXPECT_EQ(interlaced->height, h);
        EXPECT_EQ(interlaced->pixels, flat->pixels) << "colour type " << c.colorType << ", gamma " << c.gamma;
        if (c.gamma > 0) continue;
        std::vector<uint8_t> expected;
        for (int i = 0; i < w * h; ++i) {
            const uint16_t* px = own.data() + i * n;
            const bool rgb = n >= 3;
            expected.insert(expected.end(), {to8(px[0]), to8(px[rgb ? 1 : 0]), to8(px[rgb ? 2 : 0]),
                                             n % 2 == 0 ? to8(px[n - 1]) : uint8_t{255}});
        }
        EXPECT_EQ(flat->pixels, expected) << "colour type " << c.colorType;
    }

    // The size alone needs no pixels; a cut-off interlaced file fails as a whole.
    const auto file = png16(PNG_COLOR_TYPE_RGB_ALPHA, true, w, h, values);
    auto size = plat_png_decode_bytes(file, false);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, w);
    EXPECT_TRUE(size->pixels.empty());
    EXPECT_FALSE(plat_png_decode_bytes(std::span(file).first(file.size() - 40)));
}

TEST(ImageCodecTest, FailedDecodesLeaveTheDecodersReason) {
    const std::vector<uint16_t> grey(16 * 16, 0x1234);
    const auto flat = png16(PNG_COLOR_TYPE_GRAY, false, 16, 16, grey);
    const auto interlaced = png16(PNG_COLOR_TYPE_GRAY, true, 16, 16, grey);
    const auto wide = png16(PNG_COLOR_TYPE_GRAY, false, 20000, 1, std::vector<uint16_t>(20000));
    auto bytes = [](std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); };
    auto half = [](const std::vector<uint8_t>& file) {
        return std::vector<uint8_t>(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(file.size() / 2));
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string reason;
    };
    const Case cases[] = {
        {"junk", bytes("not an image"), "Unsupported image format"},
        {"nothing", {}, "Unsupported image format"},
        {"a GIF", bytes("GIF89a"), "Unsupported image format"},
        {"a signature alone", bytes(std::string_view("\x89PNG\r\n\x1a\n\0\0", 10)), "PNG: read beyond end of data"},
        {"half a PNG", half(flat), "PNG: read beyond end of data"},
        // Interlaced 16-bit files take the library's full interface, which reports the same way.
        {"half an interlaced PNG", half(interlaced), "PNG: read beyond end of data"},
        {"a PNG too wide", wide, "Image size 20000x1 is not supported"},
        {"a JPEG of junk", {0xFF, 0xD8, 0xFF, 'j', 'u', 'n', 'k'}, "JPEG: Unsupported marker type 0x6a"},
    };
    for (const Case& c : cases) {
        plat_set_error("stale");
        EXPECT_FALSE(plat_image_load_bytes(c.bytes)) << c.name;
        EXPECT_EQ(plat_get_error(), c.reason) << c.name;
    }
    // Each decoder names what it was given when the bytes are not its format.
    EXPECT_FALSE(plat_png_decode_bytes(bytes("junk")));
    EXPECT_EQ(plat_get_error(), "Not a PNG file");
    EXPECT_FALSE(plat_jpeg_decode_bytes(flat));
    EXPECT_EQ(plat_get_error(), "Not a JPEG file");
}

// --- JPEG fixtures, written with libjpeg ---

// A JPEG of four-channel ink data (C, M, Y, K a pixel) stored in `colorSpace` (CMYK or YCCK), with or
// without the APP14 colour-transform marker.
std::vector<uint8_t> inkJpeg(int width, int height, const std::vector<uint8_t>& cmyk, J_COLOR_SPACE colorSpace,
                             bool app14Marker) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, colorSpace);
    // Full-resolution colour, so that each flat block keeps its own colour up to its edges.
    for (int i = 0; i < cinfo.num_components; ++i) cinfo.comp_info[i].h_samp_factor = cinfo.comp_info[i].v_samp_factor = 1;
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(cmyk.data()) + cinfo.next_scanline * static_cast<size_t>(width) * 4;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    // The library writes the APP14 segment for ink data; without it, cut the segment out (FF EE, length).
    for (size_t at = 2; !app14Marker && at + 4 <= out.size() && out[at] == 0xFF && out[at + 1] != 0xDA;) {
        const size_t length = 2 + (size_t{out[at + 2]} << 8 | out[at + 3]);
        if (out[at + 1] == 0xEE) out.erase(out.begin() + at, out.begin() + at + length);
        else at += length;
    }
    return out;
}

TEST(ImageCodecTest, InkJpegsConvertToRgb) {
    // Four flat 8 × 8 blocks, one colour each (stored values).
    const uint8_t inks[4][4] = {{0, 0, 0, 0}, {255, 128, 0, 200}, {30, 220, 90, 255}, {255, 255, 255, 60}};
    constexpr int w = 16, h = 16;
    std::vector<uint8_t> cmyk(w * h * 4);
    auto blockOf = [](int x, int y) { return (y / 8) * 2 + x / 8; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) std::memcpy(&cmyk[(y * w + x) * 4], inks[blockOf(x, y)], 4);

    struct Case {
        J_COLOR_SPACE colorSpace;
        bool app14;
    };
    for (const Case c : {Case{JCS_YCCK, true}, Case{JCS_CMYK, true}, Case{JCS_CMYK, false}}) {
        auto image = plat_jpeg_decode_bytes(inkJpeg(w, h, cmyk, c.colorSpace, c.app14));
        ASSERT_TRUE(image) << c.colorSpace << " " << c.app14;
        ASSERT_EQ(image->pixels.size(), size_t{w * h * 4});
        for (int i = 0; i < w * h; ++i) {
            const uint8_t* ink = inks[blockOf(i % w, i / w)];
            // With the APP14 marker the stored values are inverted inks: R = C × K / 255 on them;
            // otherwise R = (255 − C) × (255 − K) / 255.
            for (int ch = 0; ch < 3; ++ch) {
                const int expected = c.app14 ? ink[ch] * ink[3] / 255 : (255 - ink[ch]) * (255 - ink[3]) / 255;
                ASSERT_NEAR(image->pixels[i * 4 + ch], expected, 3)
                    << "pixel " << i << " channel " << ch << ", colour space " << c.colorSpace << ", APP14 " << c.app14;
            }
            ASSERT_EQ(image->pixels[i * 4 + 3], 255);
        }
    }
}

}  // namespace
