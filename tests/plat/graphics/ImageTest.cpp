/*
 * Runs images through decoding, construction, encoding and lookup by name, and compares the
 * results with bytes worked out beforehand. Small helpers turn byte lists into images and image
 * storage back into byte lists. One fixture also passes files to and from command-line tools, so
 * the PNG and JPEG code is checked against other programs as well as itself. PNG and BMP results
 * are compared exactly, while JPEG, being lossy, is compared within a few units. The encoder
 * switch and the class registry are state shared by the process, so the tests that touch them set
 * them back at the end.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plat/_internal/backend/native/ImageCodec.h"
#include "plat/graphics/_internal/BMP.h"
#include "plat/_internal/format/Base64.h"
#include "plat/graphics/_internal/JPEG.h"
#include "plat/graphics/_internal/PNG.h"
#include "plat/graphics/_internal/PixelBytes.h"
#include "plat/graphics/Image.h"
#include "plat/system/CFFI.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"
#include "runtime/Thrown.h"
#include "runtime/Type.h"

namespace plat::graphics {
namespace {

namespace fs = std::filesystem;
using plat::graphics::_internal::BMP;
using plat::graphics::_internal::BMPType;
using plat::graphics::_internal::JPEG;
using plat::graphics::_internal::PNG;
using plat::graphics::_internal::bytesOf;
using plat::graphics::_internal::pixelArray;
using plat::graphics::_internal::pixelArrayOf;

// The bytes a pixel array or byte buffer holds, for comparisons.
[[maybe_unused]] std::vector<uint8_t> vec(const utils::UInt8Array& a) {
    // A null array and an array with null storage both give an empty vector, so a comparison
    // reports a mismatch instead of reading through null.
    const uint8_t* p = a ? a->data() : nullptr;
    return p ? std::vector<uint8_t>(p, p + a->byteLength) : std::vector<uint8_t>();
}
[[maybe_unused]] std::vector<uint8_t> vec(const rt::Ref<utils::Bytes>& b) {
    return b ? std::vector<uint8_t>(b->span().begin(), b->span().end()) : std::vector<uint8_t>();
}

std::vector<uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as empty, because the stream iterator then equals the end
    // iterator at once.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the next command or decoder opens the file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Reads four bytes, lowest first, as BMP headers store their numbers. The caller must keep at + 3
// inside the buffer. The last byte is made unsigned before the shift, since 128 or more shifted by
// 24 would not fit a signed int.
uint32_t u32(const Image::Bytes& b, size_t at) {
    const uint8_t* p = b.getData() + at;
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}

rt::Ref<Image> imageOf(int w, int h, std::vector<uint8_t> rgba) {
    auto image = rt::make<Image>(nullptr, 0, 0, w, h);
    // Replaces the storage the constructor made for w × h pixels, so rgba must hold w * h * 4
    // bytes. A zero width or height would leave no buffer to assign into.
    image->buffer->data = pixelArrayOf(std::move(rgba));
    return image;
}

// Foreign files come from netpbm and libjpeg-turbo's tools, made in a scratch directory.
struct ForeignFiles : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // Looks for the three tools before creating anything. When one is absent the test is
        // skipped rather than failed, and dir stays empty, which TearDown relies on.
        if (std::system("command -v pamtopng >/dev/null && command -v pngtopam >/dev/null && "
                        "command -v cjpeg >/dev/null") != 0) {
            GTEST_SKIP() << "netpbm or cjpeg is not installed";
        }
        // The process id in the name keeps two test runs on one machine out of each other's files.
        dir = fs::temp_directory_path() / ("image_test_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        // GoogleTest calls TearDown after a skipped SetUp too, when dir is still empty and there
        // is nothing to remove.
        if (!dir.empty()) fs::remove_all(dir);
    }
    // The shell that system starts changes directory for itself alone, so file names in the
    // command are relative to dir while the test keeps its own working directory. A failing cd or
    // a non-zero exit gives false.
    bool run(const std::string& command) { return std::system(("cd '" + dir.string() + "' && " + command).c_str()) == 0; }
};

// The fourth pixel has alpha 128. A decoder that multiplied colours by alpha would turn 10, 20, 30
// into about 5, 10, 15 and fail the exact comparison.
const std::vector<uint8_t> kPixels3x2 = {255, 0, 0, 255,   0, 255, 0, 255, 0, 0, 255, 255,
                                         10,  20, 30, 128, 1, 2,   3, 255, 250, 251, 252, 255};

std::vector<uint8_t> pam(int w, int h, const std::vector<uint8_t>& rgba) {
    // A PAM file is a text header followed by raw samples. With depth 4 and a maximum of 255 each
    // sample is one byte in RGBA order, so the pixel vector can follow the header unchanged.
    std::string header = "P7\nWIDTH " + std::to_string(w) + "\nHEIGHT " + std::to_string(h) +
                         "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    std::vector<uint8_t> out(header.begin(), header.end());
    out.insert(out.end(), rgba.begin(), rgba.end());
    return out;
}

TEST_F(ForeignFiles, PngFromNetpbmDecodesExactlyAndOurPngReadsBack) {
    writeFile(dir / "in.pam", pam(3, 2, kPixels3x2));
    ASSERT_TRUE(run("pamtopng in.pam > in.png 2>/dev/null"));
    const auto bytes = readFile(dir / "in.png");
    auto image = Image::fromBytes(bytesOf(bytes));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(vec(image->buffer->data), kPixels3x2);
    EXPECT_EQ(image->get_format(), PixelFormat::RGBA32);
    EXPECT_FALSE(image->get_premultiplied());
    EXPECT_TRUE(image->get_transparent());

    auto ours = image->encode(ImageFileFormat::PNG);
    ASSERT_TRUE(ours);
    writeFile(dir / "ours.png", vec(ours));
    ASSERT_TRUE(run("pngtopam -alphapam ours.png > back.pam 2>/dev/null"));
    const auto back = readFile(dir / "back.pam");
    // Guards the next line, where stepping 24 bytes back from the end of a shorter file would
    // leave the vector.
    ASSERT_GE(back.size(), kPixels3x2.size());
    // The length of the header the tool writes is not fixed here, so the comparison takes the last
    // 3 * 2 * 4 = 24 bytes.
    EXPECT_EQ(std::vector<uint8_t>(back.end() - kPixels3x2.size(), back.end()), kPixels3x2);

    // With false as second argument the decoder reports the size, and the pixel array is present
    // but zero bytes long, so byteLength can still be read.
    auto sizeOnly = PNG::decodeBytes(bytes, false);
    ASSERT_TRUE(sizeOnly);
    EXPECT_EQ(sizeOnly->width, 3);
    EXPECT_EQ(sizeOnly->buffer->data->byteLength, 0);
}

TEST_F(ForeignFiles, FlatJpegDecodesWithinTolerance) {
    std::string header = "P6\n16 16\n255\n";
    std::vector<uint8_t> ppm(header.begin(), header.end());
    // 256 equal RGB pixels fill the 16 × 16 area the header announces.
    for (int i = 0; i < 256; ++i) ppm.insert(ppm.end(), {200, 100, 50});
    writeFile(dir / "flat.ppm", ppm);
    ASSERT_TRUE(run("cjpeg -quality 95 flat.ppm > flat.jpg 2>/dev/null"));
    auto image = Image::fromFile(rt::String((dir / "flat.jpg").string()));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 16);
    for (int i = 0; i < 256; ++i) {
        // Decoded JPEG pixels take four bytes each although the file stores no alpha; the fourth
        // byte is filled with 255.
        const uint8_t* p = image->buffer->data->data() + i * 4;
        ASSERT_NEAR(p[0], 200, 3);
        ASSERT_NEAR(p[1], 100, 3);
        ASSERT_NEAR(p[2], 50, 3);
        ASSERT_EQ(p[3], 255);
    }
    // Our JPEG of it decodes again; quality outside 1–100 is clamped.
    auto ours = image->encode(ImageFileFormat::JPEG, 500);
    ASSERT_TRUE(ours);
    auto again = JPEG::decodeBytes(ours->span());
    ASSERT_TRUE(again);
    // Red is the top byte of the returned RGBA value. The shift can carry sign bits down from a
    // negative int, and the mask removes them. The tolerance is 4 rather than 3 because the
    // picture has now been compressed twice.
    EXPECT_NEAR(again->getPixel32(8, 8) >> 24 & 255, 200, 4);
}

TEST(ImageDecodeTest, BadInputGivesNull) {
    auto good = imageOf(4, 4, std::vector<uint8_t>(64, 200))->encode();
    ASSERT_TRUE(good);
    // Half the file keeps the PNG signature, so it is still recognised as PNG and has to be
    // refused while it is being read.
    std::vector<uint8_t> truncated(good->span().begin(), good->span().begin() + good->length / 2);
    EXPECT_FALSE(Image::fromBytes(bytesOf(truncated)));

    // A PNG header that claims 100000 × 100000 pixels: refused before any pixel memory is taken.
    std::vector<uint8_t> huge = vec(good);
    // In a PNG the width starts at byte 16 and the height at byte 20, after the 8-byte signature
    // and the 8 bytes of chunk length and type. Stored highest byte first, 00 01 86 A0 is 100000.
    for (int i : {16, 20}) {
        huge[i] = 0;
        huge[i + 1] = 0x01;
        huge[i + 2] = 0x86;
        huge[i + 3] = 0xA0;
    }
    EXPECT_FALSE(PNG::decodeBytes(huge));

    std::vector<uint8_t> noise(300);
    // The sequence begins 11, 48, 85, 122, which matches none of the signatures tested below.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 37 + 11);
    EXPECT_FALSE(Image::fromBytes(bytesOf(noise)));
    // Starts as a JPEG does, but stops inside its first segment, whose length field promises 16
    // bytes.
    std::vector<uint8_t> jpegStart = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A};
    EXPECT_FALSE(JPEG::decodeBytes(jpegStart));
    const std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0};
    EXPECT_FALSE(Image::fromBytes(bytesOf(gif)));

    // A real PNG through Base64 decodes.
    const rt::String base64 = plat::_internal::format::Base64::encode(*good);
    auto decoded = Image::fromBase64(base64, "image/png");
    // The buffer is checked as well as the image, because fromBase64 can return an image that has
    // none, as the next case shows.
    ASSERT_TRUE(decoded && decoded->buffer);
    EXPECT_EQ(decoded->width, 4);

    // Here fromBase64 differs from fromBytes: text that decodes but holds no picture gives an
    // image without a buffer and with width -1, not null. Callers have to test the buffer.
    auto b64 = Image::fromBase64("bm90IGFuIGltYWdl", "image/png");
    ASSERT_TRUE(b64);
    EXPECT_FALSE(b64->buffer);
    EXPECT_EQ(b64->width, -1);
    EXPECT_FALSE(Image::fromBase64(rt::String(), "image/png"));
    // Text outside the Base64 alphabet gets the decoder's error.
    try {
        Image::fromBase64("not base64!", "image/png");
        // Reached when nothing was thrown. It records a failure without throwing, so the test
        // cannot pass quietly on a lost error.
        ADD_FAILURE() << "no error";
    } catch (const rt::Thrown& e) {
        EXPECT_STREQ(e.what(), "BaseCode : invalid encoded char");
    }

    const auto text = fs::temp_directory_path() / ("image_text_" + std::to_string(::getpid()) + ".txt");
    writeFile(text, {'h', 'e', 'l', 'l', 'o'});
    // A file that holds no picture and a path that does not exist both give null rather than an
    // exception.
    EXPECT_FALSE(Image::fromFile(rt::String(text.string())));
    fs::remove(text);
    EXPECT_FALSE(Image::fromFile(rt::String("/nonexistent/image.png")));
}

TEST(ImageDecodeTest, SignatureTests) {
    // The reference this returns lives until the end of the full expression, so the raw pointer
    // taken with get() stays valid during each call below.
    auto bytes = [](std::vector<uint8_t> v) { return bytesOf(std::move(v)); };
    EXPECT_TRUE(Image::isJPG_(bytes({0xFF, 0xD8, 0xFF, 0xD9}).get()));
    // Starting with FF D8 is not enough for a JPEG, as this input does so and is refused.
    EXPECT_FALSE(Image::isJPG_(bytes({0xFF, 0xD8, 0x00, 0x00}).get()));
    // The first seven signature bytes match, but PNG needs all eight, so a short buffer is refused
    // instead of being read past its end.
    EXPECT_FALSE(Image::isPNG_(bytes({0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A}).get()));
    EXPECT_TRUE(Image::isPNG_(bytes({0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}).get()));
    EXPECT_TRUE(Image::isGIF_(bytes({'G', 'I', 'F', '8', '7', 'a'}).get()));
    // The four bytes between RIFF and WEBP hold a size in real files; zeros there do not matter to
    // the test.
    EXPECT_TRUE(Image::isWebP_(bytes({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 0, 0, 0, 0}).get()));
    EXPECT_FALSE(Image::isWebP_(nullptr));
}

TEST(ImageConstructionTest, NewImagesAndClones) {
    auto image = rt::make<Image>(nullptr, 0, 0, 3, 2);
    ASSERT_TRUE(image->buffer);
    EXPECT_EQ(vec(image->buffer->data), std::vector<uint8_t>(24, 0));
    EXPECT_EQ(image->get_format(), PixelFormat::RGBA32);
    EXPECT_FALSE(image->get_premultiplied());
    EXPECT_TRUE(image->get_transparent());
    EXPECT_EQ(image->version, 0);
    EXPECT_FALSE(image->dirty);

    // Colours are packed as RGBA by default, so 0xFF0000FF is opaque red. The cast is there
    // because the literal is too large for a signed 32-bit int.
    auto red = rt::make<Image>(nullptr, 0, 0, 2, 1, static_cast<int32_t>(0xFF0000FF));
    EXPECT_EQ(vec(red->buffer->data), std::vector<uint8_t>({255, 0, 0, 255, 255, 0, 0, 255}));

    // 20000 × 10 is just 200000 pixels, so a long, thin image is refused as well as one with a
    // large area.
    EXPECT_THROW(rt::make<Image>(nullptr, 0, 0, 20000, 10), rt::Thrown);
    try {
        rt::make<Image>(nullptr, 0, 0, 20000, 10);
    } catch (const rt::Thrown& e) {
        EXPECT_STREQ(e.what(), "Invalid image size");
    }
    // A zero side is not an error: the image keeps its size but gets no buffer, so callers must
    // check before touching pixels.
    auto empty = rt::make<Image>(nullptr, 0, 0, 0, 5);
    EXPECT_FALSE(empty->buffer);
    EXPECT_EQ(empty->width, 0);

    auto buffer = rt::make<ImageBuffer>(pixelArray(16 * 8 * 4), 16, 8);
    // The height is left out and comes from the buffer, 8, while the given width 4 is kept
    // although the buffer is 16 wide.
    auto sized = rt::make<Image>(buffer, 0, 0, 4);
    EXPECT_EQ(sized->width, 4);
    EXPECT_EQ(sized->height, 8);

    red->version = 7;
    auto copy = red->clone();
    EXPECT_EQ(copy->version, 7);
    // Writes to the clone and then reads the original, which proves the pixels were copied and not
    // shared.
    copy->setPixel32(0, 0, 0);
    EXPECT_EQ(red->getPixel32(0, 0), static_cast<int32_t>(0xFF0000FF));

    buffer->premultiplied = true;
    buffer->format = PixelFormat::BGRA32;
    auto bufferCopy = buffer->clone();
    EXPECT_TRUE(bufferCopy->premultiplied);
    EXPECT_EQ(bufferCopy->format, PixelFormat::BGRA32);
    EXPECT_NE(bufferCopy->data.value().view.get(), buffer->data.value().view.get());
    EXPECT_EQ(rt::make<ImageBuffer>(utils::UInt8Array(), 10, 1, 8)->get_stride(), 10);
    // 12 bits count as one whole byte a pixel, so ten pixels give 10 and not 15: the bits are
    // divided down to bytes before the width is multiplied in.
    EXPECT_EQ(rt::make<ImageBuffer>(utils::UInt8Array(), 10, 1, 12)->get_stride(), 10);
}

TEST(ImageEncodeTest, BmpLayouts) {
    auto red = imageOf(1, 1, {255, 0, 0, 255});
    auto bmp = BMP::encode(*red);
    // 14 bytes of file header, 40 of info header, and one row of 3 colour bytes padded to 4 make
    // 58. The fields read below are the file size at 2, the pixel start at 10, the bits a pixel at
    // 28 and the pixel bytes at 34.
    ASSERT_EQ(bmp->length, 58);
    EXPECT_EQ(bmp->getData()[0], 'B');
    EXPECT_EQ(u32(*bmp, 2), 58u);
    EXPECT_EQ(u32(*bmp, 10), 54u);
    EXPECT_EQ(bmp->getData()[28], 24);
    EXPECT_EQ(u32(*bmp, 34), 4u);
    // BMP stores blue, green, red, so red comes out as 00 00 FF. The last 00 is row padding, not
    // alpha.
    EXPECT_EQ(std::vector<uint8_t>(bmp->span().begin() + 54, bmp->span().end()),
              std::vector<uint8_t>({0x00, 0x00, 0xFF, 0x00}));

    // Rows are padded to a multiple of 4: two pixels take 6 bytes and become 8, while four pixels
    // take 12 and need no padding.
    EXPECT_EQ(BMP::encode(*imageOf(2, 1, std::vector<uint8_t>(8, 1)))->length, 54 + 8);
    EXPECT_EQ(BMP::encode(*imageOf(4, 1, std::vector<uint8_t>(16, 1)))->length, 54 + 12);

    // This layout has a 108-byte info header with compression type 3 and keeps alpha, so the pixel
    // ends as blue, green, red, alpha.
    auto bits = BMP::encode(*imageOf(1, 1, {0x10, 0x20, 0x30, 0x80}), BMPType::BITFIELD);
    EXPECT_EQ(u32(*bits, 14), 108u);
    EXPECT_EQ(u32(*bits, 30), 3u);
    EXPECT_EQ(std::vector<uint8_t>(bits->span().end() - 4, bits->span().end()),
              std::vector<uint8_t>({0x30, 0x20, 0x10, 0x80}));

    auto ico = BMP::encode(*imageOf(2, 2, std::vector<uint8_t>(16, 1)), BMPType::ICO);
    // An ICO entry has no 14-byte file header, so the info header is at 0 and the height at 8. The
    // height is doubled to 4 to count the mask rows. After 40 header bytes come 16 of pixels and 8
    // of mask, two rows of 4, which gives 24 and a total of 64.
    EXPECT_EQ(ico->length, 64);
    EXPECT_EQ(u32(*ico, 8), 4u);
    EXPECT_EQ(u32(*ico, 20), 24u);

    // Bottom row first.
    auto twoRows = imageOf(1, 2, {1, 1, 1, 255, 2, 2, 2, 255});
    EXPECT_EQ(BMP::encode(*twoRows)->getData()[54], 2);

    // A premultiplied BGRA32 image encodes from a straight RGBA32 copy and keeps its own flags.
    auto pre = imageOf(1, 1, {0, 0, 64, 128});  // BGRA: red 64 premultiplied, alpha 128
    pre->buffer->format = PixelFormat::BGRA32;
    pre->buffer->premultiplied = true;
    auto preBits = BMP::encode(*pre, BMPType::BITFIELD);
    // Dividing by alpha gives 64 * 255 / 128 = 127.5, stored as 128 in the red place, third in the
    // BGRA output.
    EXPECT_EQ(std::vector<uint8_t>(preBits->span().end() - 4, preBits->span().end()),
              std::vector<uint8_t>({0, 0, 128, 128}));
    EXPECT_EQ(pre->get_format(), PixelFormat::BGRA32);
    EXPECT_TRUE(pre->get_premultiplied());
    EXPECT_EQ(vec(pre->buffer->data), std::vector<uint8_t>({0, 0, 64, 128}));

    // A size past the largest image is refused as construction refuses it, rather than written into an
    // output whose 32-bit length wrapped (2^30 × 2^30) or that takes gigabytes (a 20000² canvas).
    auto claimed = imageOf(1, 1, {1, 2, 3, 4});
    claimed->width = claimed->height = 1 << 30;
    // The CANVAS type lets the constructor accept a size that it refuses for a plain image, so the
    // encoder has to check for itself.
    auto canvas = rt::make<Image>(nullptr, 0, 0, 20000, 20000, std::nullopt, ImageType::CANVAS);
    for (const Image* image : {claimed.get(), canvas.get()}) {
        try {
            BMP::encode(*image);
            ADD_FAILURE() << "no throw";
        } catch (const rt::Thrown& t) {
            EXPECT_EQ(t.value().toString().str(), "Invalid image size");
        }
    }
}

TEST(ImageEncodeTest, PngEncodesTheImagesOwnWindowAndHonoursTheSwitch) {
    auto atlas = rt::make<ImageBuffer>(pixelArray(4 * 4 * 4), 4, 4);
    // The window covers the middle 2 × 2 of a 4 × 4 buffer. An encoder that read from the start of
    // the buffer would pick up the zero pixels around it.
    auto window = rt::make<Image>(atlas, 1, 1, 2, 2);
    math::Rectangle all(0, 0, 2, 2);
    window->fillRect(&all, static_cast<int32_t>(0x11223344));
    auto png = window->encode();
    ASSERT_TRUE(png);
    auto back = Image::fromBytes(png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 2);
    EXPECT_EQ(vec(back->buffer->data),
              std::vector<uint8_t>({0x11, 0x22, 0x33, 0x44, 0x11, 0x22, 0x33, 0x44, 0x11, 0x22, 0x33, 0x44, 0x11,
                                    0x22, 0x33, 0x44}));

    // The switch is static, so it has to be turned on again below. The checks in between use
    // EXPECT because a failing ASSERT would leave the test with it off. BMP encoding does not
    // depend on it.
    plat::system::CFFI::enabled = false;
    EXPECT_FALSE(window->encode(ImageFileFormat::PNG));
    EXPECT_FALSE(window->encode(ImageFileFormat::JPEG));
    EXPECT_TRUE(window->encode(ImageFileFormat::BMP));
    plat::system::CFFI::enabled = true;
}

}  // namespace
}  // namespace plat::graphics

namespace plat::graphics {
namespace {

TEST(ImageReflectionTest, ClassesAndEnumerationsByName) {
    // Registration has to come first, since createInstance finds the class by its name.
    Image::registerClass();
    // The null first argument stands for the buffer, so the constructor makes its own; three
    // pixels of 4 bytes give the stride of 12 checked below.
    rt::Dynamic args[] = {rt::Dynamic(), 0, 0, 3, 2};
    auto made = rt::cast<Image>(rt::Type::createInstance("plat.graphics.Image", args));
    ASSERT_TRUE(made);
    EXPECT_EQ(rt::Reflect::field(rt::Dynamic(made), "width").toInt(), 3);
    EXPECT_EQ(rt::Reflect::field(rt::Dynamic(made->buffer.value()), "stride").toInt(), 12);
    EXPECT_EQ(rt::Type::resolveEnum("plat.graphics.ImageType")->value("DATA").index, 1);
    EXPECT_EQ(rt::Type::resolveEnum("plat.graphics.ImageChannel")->value("ALPHA").index, 3);
    EXPECT_EQ(rt::Type::resolveEnum("plat.graphics.ImageFileFormat")->value("PNG").index, 2);
    rt::Dynamic png(const_cast<rt::ClassInfo*>(rt::Type::resolveClass("plat._internal.format.PNG")));
    rt::Dynamic decodeFile = rt::Reflect::field(png, "decodeFile");
    // Tells a name that was not found apart from a function that ran and returned null, which is
    // what the call below should do.
    ASSERT_FALSE(decodeFile.isNull());
    rt::Dynamic path[] = {rt::Dynamic(rt::String("/nonexistent.png"))};
    EXPECT_TRUE(rt::Reflect::callMethod(decodeFile, path).isNull());
    // Clears the shared registry so that the classes registered here do not carry over into later
    // tests.
    rt::Registry::reset();
}

}  // namespace
}  // namespace plat::graphics
