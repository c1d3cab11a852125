// Images, buffers and the codecs through reflection: what a data file or a dynamic caller sees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ByNameFixture.h"
#include "plat/Classes.h"
#include "plat/graphics/_internal/PixelBytes.h"
#include "plat/graphics/Image.h"
#include "runtime/Convert.h"
#include "runtime/Anon.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"
#include "runtime/Type.h"

namespace plat::graphics {
namespace {

using rt::Dynamic;
using rt::Reflect::callMethod;
using rt::Reflect::field;

// Adds shorthands for creating objects, fetching enumeration values and listing field names, so
// the tests can stay on the reflection side and use typed access mainly to confirm what a by-name
// call did.
struct ImageByNameTest : plat::testing_::ByNameFixture {
    static Dynamic create(const char* name, std::vector<Dynamic> args = {}) {
        return Dynamic(rt::Type::createInstance(name, args));
    }
    // The result of resolveEnum is dereferenced unchecked, so the type name has to be a registered
    // enumeration.
    static Dynamic enumValue(const char* type, const char* name) { return Dynamic(rt::Type::resolveEnum(type)->value(name)); }
    static std::vector<std::string> names(const Dynamic& o) {
        std::vector<std::string> out;
        for (const rt::String& n : rt::Reflect::fields(o)) out.push_back(n.str());
        return out;
    }
};

TEST_F(ImageByNameTest, ImageFieldsPropertiesAndConstruction) {
    // Arguments are buffer, x and y offset, width, height and colour. The colour travels as a
    // signed 32-bit integer, hence the cast here and the cast back to unsigned wherever getPixel32
    // is compared.
    Dynamic image = create("plat.graphics.Image", {Dynamic(), 0, 0, 3, 2, Dynamic(static_cast<int32_t>(0xFF0000FF))});
    ASSERT_TRUE(image.as<Image>());
    // Compared in order as well as by content, so a field that is added, dropped or moved in the
    // reflected list fails here.
    EXPECT_EQ(names(image), (std::vector<std::string>{"buffer", "data", "dirty", "format", "height", "offsetX",
                                                      "offsetY", "powerOfTwo", "premultiplied", "rect", "src",
                                                      "transparent", "type", "version", "width", "x", "y"}));
    EXPECT_EQ(field(image, "type"), enumValue("plat.graphics.ImageType", "DATA"));
    rt::Reflect::setField(image, "type", enumValue("plat.graphics.ImageType", "CANVAS"));
    EXPECT_EQ(image.as<Image>()->type, ImageType::CANVAS);
    rt::Reflect::setField(image, "type", Dynamic());  // null writes DATA
    EXPECT_EQ(field(image, "type"), enumValue("plat.graphics.ImageType", "DATA"));
    EXPECT_EQ(field(image, "format").toInt(), 0);
    EXPECT_FALSE(field(image, "powerOfTwo").toBool());
    // Kept in a named local so that the box outlives the pointer unboxOrNull takes from it; a
    // temporary box would be gone by the next statement.
    const Dynamic rectBox = field(image, "rect");
    const auto* rect = rt::unboxOrNull<math::Rectangle>(rectBox);
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->width, 3);
    EXPECT_EQ(rect->height, 2);
    // 3 x 2 pixels at 4 bytes each make 24.
    EXPECT_EQ(field(image, "data").as<utils::ArrayBufferView>()->byteLength, 24);
    EXPECT_EQ(static_cast<uint32_t>(call(image, "getPixel32", {0, 0}).toInt()), 0xFF0000FFu);

    // Writing the format by name converts the pixels; the accessor methods answer as the properties.
    rt::Reflect::setField(image, "format", 2);
    // Reads the raw bytes, since getPixel32 answers with a colour and would not show the layout.
    // In format 2 the opaque red pixel has 0x00 in byte 0 and 0xFF in byte 2, so red sits third.
    EXPECT_EQ(image.as<Image>()->buffer->data->data()[0], 0x00);
    EXPECT_EQ(image.as<Image>()->buffer->data->data()[2], 0xFF);
    EXPECT_EQ(call(image, "get_format").toInt(), 2);
    EXPECT_TRUE(call(image, "set_premultiplied", {true}).toBool());
    EXPECT_TRUE(image.as<Image>()->get_premultiplied());
    // A setter method answers what the setter returns: without a buffer, transparent stays false.
    EXPECT_FALSE(call(create("plat.graphics.Image"), "set_transparent", {true}).toBool());

    // A CANVAS image from an object with a size; the src is that object.
    auto canvas = rt::make<rt::Anon>();
    canvas->set("width", 4).set("height", 5);
    Dynamic fromCanvas = call(cls("plat.graphics.Image"), "fromCanvas", {Dynamic(canvas)});
    EXPECT_EQ(field(fromCanvas, "type"), enumValue("plat.graphics.ImageType", "CANVAS"));
    EXPECT_EQ(field(fromCanvas, "width").toInt(), 4);
    EXPECT_EQ(field(fromCanvas, "src"), Dynamic(canvas));
    // A CANVAS image still has a buffer object; it is the pixel data inside it that is null.
    EXPECT_TRUE(field(field(fromCanvas, "buffer"), "data").isNull());
    auto bitmapData = rt::make<rt::Anon>();
    bitmapData->set("image", image);
    // The very image stored under "image" comes back, not a copy. When that member holds something
    // else, such as 5, the answer is null.
    EXPECT_EQ(call(cls("plat.graphics.Image"), "fromBitmapData", {Dynamic(bitmapData)}), image);
    bitmapData->set("image", 5);
    EXPECT_TRUE(call(cls("plat.graphics.Image"), "fromBitmapData", {Dynamic(bitmapData)}).isNull());
}

TEST_F(ImageByNameTest, PixelFrontEndsClipTheCallersBoxes) {
    Dynamic image = create("plat.graphics.Image", {Dynamic(), 0, 0, 10, 10});
    Dynamic box = rt::box(math::Rectangle(-5, -5, 10, 10));
    call(image, "fillRect", {box, Dynamic(static_cast<int32_t>(0xFF0000FF))});
    const auto* r = rt::unboxOrNull<math::Rectangle>(box);
    // The clipped rectangle is written back into the caller's box: ten wide from -5 ends at 5, so
    // x becomes 0 and width 5.
    EXPECT_EQ(r->x, 0);
    EXPECT_EQ(r->width, 5);
    // (4, 4) is the last pixel inside the clipped fill and (5, 5) the first one diagonally outside
    // it, which still holds the 0 of an image made without a colour.
    EXPECT_EQ(static_cast<uint32_t>(call(image, "getPixel32", {4, 4}).toInt()), 0xFF0000FFu);
    EXPECT_EQ(call(image, "getPixel32", {5, 5}).toInt(), 0);
    // One fill and two pixel reads have run by now, so reading must not count as a change.
    EXPECT_EQ(field(image, "version").toInt(), 1);

    // getPixels in ARGB32 (by enumeration index), copyPixels from another image at a boxed point.
    Dynamic bytes = call(image, "getPixels", {rt::box(math::Rectangle(0, 0, 1, 1)), 1});
    auto b = bytes.as<utils::Bytes>();
    ASSERT_TRUE(b);
    // The colour 0xFF0000FF is red, green, blue, alpha from the top byte down; with alpha moved to
    // the front it reads FF FF 00 00.
    EXPECT_EQ(std::vector<uint8_t>(b->span().begin(), b->span().end()), (std::vector<uint8_t>{0xFF, 0xFF, 0, 0}));
    Dynamic other = create("plat.graphics.Image", {Dynamic(), 0, 0, 2, 2, Dynamic(0x00FF00FF)});
    // A 2 x 2 block placed at (8, 8) ends exactly on (9, 9), the last pixel of the 10 x 10 image,
    // which is the one checked next.
    call(image, "copyPixels", {other, rt::box(math::Rectangle(0, 0, 2, 2)), rt::box(math::Vector2(8, 8))});
    EXPECT_EQ(call(image, "getPixel32", {9, 9}).toInt(), 0x00FF00FF);
    // Checks only that some object comes back, not the bounds it holds.
    EXPECT_EQ(call(image, "getColorBoundsRect", {-1, 0x00FF00FF}).as<rt::Object>() != nullptr, true);
    // Missing objects are ignored, as null rectangles are.
    call(image, "copyPixels", {Dynamic(), Dynamic(), Dynamic()});
    call(image, "colorTransform", {rt::box(math::Rectangle(0, 0, 2, 2)), Dynamic()});
    // The rectangle starts at x = 20, past the width of 10, so nothing is left after clipping and
    // the result is null rather than an empty rectangle.
    EXPECT_TRUE(call(image, "__clipRect", {rt::box(math::Rectangle(20, 0, 2, 2))}).isNull());
}

TEST_F(ImageByNameTest, BuffersAndCodecs) {
    // Eight bytes are exactly one row of two 4-byte pixels, which also gives the stride of 8
    // below.
    auto data = plat::graphics::_internal::pixelArrayOf({1, 2, 3, 4, 5, 6, 7, 8});
    Dynamic buffer = create("plat.graphics.ImageBuffer", {Dynamic(data.view), 2, 1});
    EXPECT_EQ(names(buffer), (std::vector<std::string>{"bitsPerPixel", "data", "format", "height", "premultiplied",
                                                       "src", "stride", "transparent", "width", "__srcCustom"}));
    EXPECT_EQ(field(buffer, "data"), Dynamic(data.view));
    EXPECT_EQ(field(buffer, "stride").toInt(), 8);
    auto tag = rt::make<rt::Anon>();
    // src is a property over __srcCustom: the value written to one is read back from the other.
    rt::Reflect::setField(buffer, "src", Dynamic(tag));
    EXPECT_EQ(field(buffer, "__srcCustom"), Dynamic(tag));
    Dynamic copy = call(buffer, "clone");
    // The clone must have a pixel view of its own; sharing it would let writes to the copy reach
    // the original.
    EXPECT_NE(field(copy, "data"), field(buffer, "data"));

    Dynamic image = call(cls("plat.graphics.Image"), "fromCanvas", {Dynamic()});
    EXPECT_TRUE(image.isNull());
    image = Dynamic(rt::make<Image>(buffer.as<ImageBuffer>()));
    Dynamic bmp = call(cls("plat._internal.format.BMP"), "encode", {image});
    // 54 bytes of headers, then 2 x 1 pixels at 4 bytes each: 62 in all, the same total an unknown
    // type code gives further down.
    EXPECT_EQ(bmp.as<utils::Bytes>()->length, 54 + 8);
    Dynamic ico = call(cls("plat._internal.format.BMP"), "encode", {image, enumValue("plat._internal.format.BMPType", "ICO")});
    EXPECT_EQ(ico.as<utils::Bytes>()->length, 40 + 8 + 4);  // one padded mask row
    // A type code outside the three is written as the default.
    EXPECT_EQ(call(cls("plat._internal.format.BMP"), "encode", {image, 7}).as<utils::Bytes>()->length, 62);
    EXPECT_TRUE(call(cls("plat._internal.format.BMP"), "encode", {Dynamic()}).isNull());

    Dynamic png = call(cls("plat._internal.format.PNG"), "encode", {image});
    ASSERT_TRUE(png.as<utils::Bytes>());
    EXPECT_TRUE(call(cls("plat.graphics.Image"), "__isPNG", {png}).toBool());
    Dynamic back = call(cls("plat._internal.format.PNG"), "decodeBytes", {png});
    EXPECT_EQ(field(back, "width").toInt(), 2);
    // With false as the second argument the result still has a data view, but one of zero length.
    EXPECT_EQ(field(field(call(cls("plat._internal.format.PNG"), "decodeBytes", {png, false}), "data"), "byteLength").toInt(), 0);
    Dynamic jpeg = call(cls("plat._internal.format.JPEG"), "encode", {image});  // quality 0, clamped to 1
    ASSERT_TRUE(jpeg.as<utils::Bytes>());
    EXPECT_EQ(field(call(cls("plat._internal.format.JPEG"), "decodeBytes", {jpeg}), "height").toInt(), 1);
    EXPECT_TRUE(call(cls("plat._internal.format.JPEG"), "decodeFile", {Dynamic()}).isNull());

    // encode by name: the format as an enumeration value; no format means PNG.
    Dynamic viaImage = call(image, "encode", {enumValue("plat.graphics.ImageFileFormat", "BMP")});
    // A BMP file starts with the letters "BM", so the first byte is enough to tell that the format
    // argument was honoured.
    EXPECT_EQ(viaImage.as<utils::Bytes>()->getData()[0], 'B');
    EXPECT_TRUE(call(cls("plat.graphics.Image"), "__isPNG", {call(image, "encode")}).toBool());
    Dynamic decoded = create("plat.graphics.Image", {});
    int completions = 0;
    auto done = rt::make<rt::Function>([&](rt::Args a) {
        // Counts only a call with exactly one argument that is the image itself; the size is
        // tested first so that a[0] is not read from an empty list. A wrong call leaves the count
        // at 0 and fails below.
        completions += a.size() == 1 && a[0] == decoded;
        return Dynamic();
    });
    // The callback has to run before __fromBytes returns, because the count is checked straight
    // afterwards without waiting.
    EXPECT_TRUE(call(decoded, "__fromBytes", {png, Dynamic(done)}).toBool());
    EXPECT_EQ(completions, 1);
    // The pixels were loaded into the existing empty image, which now has the width of the encoded
    // one.
    EXPECT_EQ(field(decoded, "width").toInt(), 2);
}

}  // namespace
}  // namespace plat::graphics
