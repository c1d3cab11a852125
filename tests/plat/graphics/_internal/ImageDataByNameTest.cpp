// The pixel-operations library, its views and the stack blur through reflection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../graphics/ByNameFixture.h"
#include "plat/Classes.h"
#include "plat/graphics/Image.h"
#include "plat/math/Boxed.h"
#include "runtime/Array.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"
#include "runtime/Thrown.h"
#include "runtime/Type.h"

namespace plat::graphics::_internal {
namespace {

using plat::graphics::Image;
using plat::math::Rectangle;
using rt::Dynamic;
using rt::Reflect::callMethod;
using rt::Reflect::field;

struct ImageDataByNameTest : plat::testing_::ByNameFixture {
    // Builds the view by its class name, so the constructor receives boxed arguments as it would
    // from a by-name caller. A null rect stands for the whole image.
    static Dynamic view(const rt::Ref<Image>& image, Dynamic rect) {
        std::vector<Dynamic> args = {Dynamic(image), rect};
        return Dynamic(rt::Type::createInstance("plat._internal.graphics._ImageDataUtil.ImageDataView", args));
    }
    static std::vector<int> xywh(const Dynamic& v) {
        return {field(v, "x").toInt(), field(v, "y").toInt(), field(v, "width").toInt(), field(v, "height").toInt()};
    }
    static std::vector<double> box(const Dynamic& b) {
        // A value that is not a boxed rectangle gives an empty list, so the comparison fails
        // instead of reading through null.
        const Rectangle* r = rt::unboxOrNull<Rectangle>(b);
        return r ? std::vector<double>{r->x, r->y, r->width, r->height} : std::vector<double>{};
    }
};

TEST_F(ImageDataByNameTest, ViewClampsTheCallersBoxAndMovesByName) {
    auto image = rt::make<Image>(nullptr, 0, 0, 10, 10);
    Dynamic rect = rt::box(Rectangle(-3, 2, 5, 5));
    Dynamic v = view(image, rect);
    ASSERT_FALSE(v.isNull());
    std::vector<std::string> names;
    for (const rt::String& n : rt::Reflect::fields(v)) names.push_back(n.str());
    // The order counts too: the names are compared as a list, not as a set.
    EXPECT_EQ(names, (std::vector<std::string>{"x", "y", "height", "width", "byteOffset", "image", "rect", "stride",
                                               "tempRect"}));
    // The left edge moves from -3 to 0 and the width stays 5. The part that hung over is not taken
    // off, because the width still fits the 10-pixel image.
    EXPECT_EQ(xywh(v), (std::vector<int>{0, 2, 5, 5}));
    EXPECT_EQ(box(rect), (std::vector<double>{0, 2, 5, 5}));
    EXPECT_EQ(field(v, "rect"), rect);  // the caller's own box
    EXPECT_EQ(field(v, "image"), Dynamic(image));
    EXPECT_TRUE(field(v, "tempRect").isNull());

    // Fractions are not simply rounded to the nearest number: the position 1.5 becomes 2, but the
    // size 3.7 becomes 3.
    EXPECT_EQ(xywh(view(image, rt::box(Rectangle(1.5, 1.5, 3.7, 3.7)))), (std::vector<int>{2, 2, 3, 3}));
    Dynamic whole = view(image, Dynamic());
    EXPECT_EQ(box(field(whole, "rect")), (std::vector<double>{0, 0, 10, 10}));
    // Rows are numbered from 0, so in an image 10 high the last one is 9.
    EXPECT_FALSE(call(whole, "hasRow", {10}).toBool());
    EXPECT_EQ(call(whole, "row", {0}), field(whole, "byteOffset"));

    // clip to nothing keeps the scratch rectangle; offset moves and shortens.
    call(whole, "clip", {20, 20, 5, 5});
    EXPECT_EQ(xywh(whole), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_FALSE(field(whole, "tempRect").isNull());
    Dynamic moving = view(image, rt::box(Rectangle(2, 2, 6, 6)));
    call(moving, "offset", {-3, 2});
    // x goes to 2 - 3 = -1 and is held at 0 with the width still 6. y goes to 4, and the height
    // loses the 2 rows moved past, leaving 4.
    EXPECT_EQ(xywh(moving), (std::vector<int>{0, 4, 6, 4}));

    // Offsets (4, 3) in a buffer 20 pixels wide: (1, 2) starts at byte 420.
    auto big = rt::make<Image>(nullptr, 0, 0, 20, 20);
    auto window = rt::make<Image>(big->buffer, 4, 3, 5, 5);
    Dynamic at = view(window, rt::box(Rectangle(1, 2, 2, 2)));
    EXPECT_EQ(field(at, "stride").toInt(), 80);
    // The row is 3 + 2 = 5 and the column 4 + 1 = 5, so the start is 5 * 80 + 5 * 4 = 420. The
    // stride is that of the 20-pixel buffer, not of the 5-pixel window.
    EXPECT_EQ(field(at, "byteOffset").toInt(), 420);

    // Fields write by name; __update recomputes them from the rectangle.
    rt::Reflect::setField(at, "x", 3);
    EXPECT_EQ(field(at, "x").toInt(), 3);
    call(at, "__update");
    EXPECT_EQ(field(at, "x").toInt(), 1);
    // Without its rectangle the view has nothing to compute from, so the update throws. A null
    // image makes the constructor throw in the same way.
    rt::Reflect::setField(at, "rect", Dynamic());
    EXPECT_THROW(call(at, "__update"), rt::Thrown);
    EXPECT_THROW(view(nullptr, Dynamic()), rt::Thrown);
}

TEST_F(ImageDataByNameTest, LibraryOperationsByName) {
    Dynamic util = cls("plat._internal.graphics.ImageDataUtil");
    auto image = rt::make<Image>(nullptr, 0, 0, 4, 4);
    Dynamic rect = rt::box(Rectangle(1, 1, 2, 2));
    // The rectangle covers pixels 1 and 2 on both axes, so (2, 2) is its last corner. One fill
    // raises the version by exactly one.
    call(util, "fillRect", {Dynamic(image), rect, Dynamic(static_cast<int32_t>(0xFF0000FF))});
    EXPECT_EQ(static_cast<uint32_t>(call(util, "getPixel32", {Dynamic(image), 2, 2}).toInt()), 0xFF0000FFu);
    EXPECT_EQ(image->version, 1);
    // The single-pixel calls are bounds-checked by name.
    EXPECT_EQ(call(util, "getPixel32", {Dynamic(image), 9, 0}).toInt(), 0);
    // The write falls left of the image. The unchanged version shows that nothing was stored, not
    // even in a neighbouring row.
    call(util, "setPixel32", {Dynamic(image), -1, 0, 5});
    EXPECT_EQ(image->version, 1);
    // Missing objects change nothing.
    call(util, "copyPixels", {Dynamic(image), Dynamic(), rect, Dynamic()});
    call(util, "multiplyAlpha", {Dynamic()});
    EXPECT_EQ(image->version, 1);
    // An image without a buffer is left alone by the resizers too.
    auto empty = rt::make<Image>();
    call(util, "resize", {Dynamic(empty), 2, 2});
    call(util, "resizeBuffer", {Dynamic(empty), 2, 2});
    EXPECT_FALSE(empty->buffer);
    EXPECT_EQ(empty->version, 0);

    Dynamic boxes = call(util, "__getBoxesForGaussianBlur", {2, 3});
    auto list = boxes.as<rt::Array>();
    ASSERT_TRUE(list);
    // For a sigma of 2 in three passes the box widths are 3, 3 and 5, so the last entry is the
    // wide one.
    EXPECT_EQ(list->length(), 3);
    EXPECT_EQ(list->get(2).toInt(), 5);
    EXPECT_EQ(call(util, "lerp", {0, 10, 0.25}).toNumber(), 2.5);
    EXPECT_EQ(call(util, "__pixelCompare", {5, 5}).toInt(), 0);

    // The box passes work on the bytes the arrays cover; a short array is left alone.
    std::vector<uint8_t> row = {0, 0, 0, 255, 0, 0, 0, 255, 255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    auto source = utils::UInt8Array::fromBytes(rt::make<utils::Bytes>(20, rt::make<utils::BytesData>(row)));
    utils::UInt8Array target(20);
    // The numbers are width 5, height 1, radius 1 and channel 0. Each red output averages three
    // pixels, so pixels 1 and 2, at bytes 4 and 8, become 255 / 3 = 85.
    call(util, "__boxBlurH", {Dynamic(source.view), Dynamic(target.view), 5, 1, 1, 0});
    EXPECT_EQ(target.get(4), 85);
    EXPECT_EQ(target.get(8), 85);
    utils::UInt8Array tiny(4);
    call(util, "__boxBlurH", {Dynamic(source.view), Dynamic(tiny.view), 5, 1, 1, 0});
    EXPECT_EQ(tiny.get(0), 0);
    // __boxBlur copies a into b through the typed array's set, which refuses a null source.
    try {
        // The first array is null. The error text is that of the typed array, which shows that the
        // copy runs before any blur pass.
        call(util, "__boxBlur", {Dynamic(), Dynamic(target.view), 5, 1, 1, 1});
        ADD_FAILURE() << "no throw";
    } catch (const rt::Thrown& t) {
        EXPECT_EQ(t.value().toString().str(), "Invalid .set call. either view, or array must be not-null.");
    }
}

TEST_F(ImageDataByNameTest, StackBlurTablesAndRingEntries) {
    Dynamic blur = cls("plat._internal.graphics.StackBlur");
    auto mul = field(blur, "MUL_TABLE").as<rt::Array>();
    auto shg = field(blur, "SHG_TABLE").as<rt::Array>();
    ASSERT_TRUE(mul && shg);
    // The radius is the index and runs from 0 to 256, hence 257 entries.
    EXPECT_EQ(mul->length(), 257);
    EXPECT_EQ(mul->get(1).toInt(), 171);
    EXPECT_EQ(mul->get(255).toInt(), 257);
    EXPECT_EQ(shg->get(256).toInt(), 9);

    auto image = rt::make<Image>(nullptr, 0, 0, 5, 1, static_cast<int32_t>(0x000000FF));
    image->setPixel32(2, 0, static_cast<int32_t>(0xFF0000FF));
    // Blur 2 reaches one pixel to each side, so the red at 2 is spread over three pixels: 255 / 3
    // = 85, which is 0x55. Pixel 0 is two away and stays black.
    call(blur, "__stackBlurCanvasRGBA", {Dynamic(image), 5, 1, 2, 0, 1});
    EXPECT_EQ(static_cast<uint32_t>(image->getPixel32(1, 0)), 0x550000FFu);
    EXPECT_EQ(static_cast<uint32_t>(image->getPixel32(0, 0)), 0x000000FFu);
    call(blur, "blur", {Dynamic(image), Dynamic(), Dynamic(), Dynamic(), 4, 4, 1});  // ignored

    Dynamic entry(rt::Type::createInstance("plat._internal.graphics.BlurStack", {}));
    // A new entry has zero channels and no successor.
    EXPECT_EQ(field(entry, "r").toInt(), 0);
    EXPECT_TRUE(field(entry, "n").isNull());
    // The entry now refers to itself, which reference counting alone would never free.
    rt::Reflect::setField(entry, "n", entry);
    EXPECT_EQ(field(entry, "n"), entry);
    rt::Reflect::setField(entry, "n", Dynamic());  // no cycle left behind
}

}  // namespace
}  // namespace plat::graphics::_internal
