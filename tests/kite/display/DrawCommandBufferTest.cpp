/*
 * Checks the command buffer, which records drawing calls as a list of command types plus separate
 * arrays of integers, doubles and other values, and the reader that walks it back. Most tests
 * write through the buffer's drawing methods and then look at the raw arrays or at what the
 * reader's views return. Reads have to come in the order of the writes, because the reader finds a
 * command's values from the counts of those before it. The last test leaves the buffer and checks
 * how the enumeration classes convert strings and codes, directly and by name.
 */
#include "kite/display/_internal/DrawCommandBuffer.h"

#include <gtest/gtest.h>

#include "kite/KiteTest.h"
#include "kite/display/BitmapData.h"
#include "kite/display/CapsStyle.h"
#include "kite/display/GraphicsPathWinding.h"
#include "kite/display/InterpolationMethod.h"
#include "kite/display/JointStyle.h"
#include "kite/display/LineScaleMode.h"
#include "kite/display/SpreadMethod.h"
#include "kite/display/TriangleCulling.h"
#include "kite/display/_internal/DrawCommandReader.h"
#include "runtime/Reflect.h"
#include "runtime/Type.h"

namespace kite::display::_internal {
namespace {

using T = DrawCommandType;
struct DrawCommandBufferTest : KiteTest {};

TEST_F(DrawCommandBufferTest, WriterStoresItsValuesAndLeavesTheSharedEmptyBufferAlone) {
    DrawCommandBuffer buffer;
    buffer.beginFill(0xFF0000, 0.5);
    EXPECT_EQ(buffer.get_length(), 1);
    EXPECT_EQ(buffer.types(), std::vector<T>{T::BEGIN_FILL});
    EXPECT_EQ(buffer.i(), std::vector<int32_t>{0xFF0000});
    EXPECT_EQ(buffer.f(), std::vector<double>{0.5});
    // Guards against a write landing in the static empty instance, where it would show up for
    // every other user of empty().
    EXPECT_EQ(DrawCommandBuffer::empty().get_length(), 0);
    EXPECT_TRUE(DrawCommandBuffer::empty().f().empty());

    // An absent value still takes its place.
    buffer.drawRoundRect(0, 0, 4, 4, 2, std::nullopt);
    // Thickness, caps and joints are absent, yet the reads below must still find scale mode 2 and
    // miter limit 3, so a missing optional may not shift what follows it.
    buffer.lineStyle(std::nullopt, 7, 1, false, 2, std::nullopt, std::nullopt, 3);
    DrawCommandReader r(buffer);
    // The fill's values are not checked here; reading it is what brings the reader to the rounded
    // rectangle.
    r.readBeginFill();
    EXPECT_FALSE(r.readDrawRoundRect().get_ellipseHeight().has_value());
    auto line = r.readLineStyle();
    EXPECT_FALSE(line.get_thickness().has_value());
    EXPECT_EQ(line.get_color(), 7);
    EXPECT_EQ(line.get_scaleMode(), 2);
    EXPECT_EQ(line.get_miterLimit(), 3);
}

TEST_F(DrawCommandBufferTest, CopiesAndSharersStayApartUnderWritesToEither) {
    auto a = rt::make<DrawCommandBuffer>();
    a->lineTo(1, 2);
    auto c = a->copy();
    EXPECT_TRUE(c->sharesArraysWith_(*a));
    // The first write after a copy must separate the two buffers, so the copy stays at one
    // command.
    a->lineTo(3, 4);
    EXPECT_EQ(c->get_length(), 1);
    // The copy now writes at index 1, where the original holds its second line. With arrays still
    // shared, the original's types()[1] would turn into MOVE_TO.
    c->moveTo(5, 6);
    EXPECT_EQ(a->get_length(), 2);
    EXPECT_EQ(a->types()[1], T::LINE_TO);

    auto sharer = a->copy();
    // Clearing has to let go of shared arrays rather than empty them in place, or the sharer would
    // lose both of its lines.
    a->clear();
    EXPECT_EQ(a->get_length(), 0);
    EXPECT_EQ(sharer->get_length(), 2);
    EXPECT_EQ(sharer->f(), (std::vector<double>{1, 2, 3, 4}));
}

TEST_F(DrawCommandBufferTest, ReaderPositionsFollowTheCountsOfTheCommandsBefore) {
    DrawCommandBuffer buffer;
    buffer.lineStyle(1.0, 0, 1, false, 2, 1, 1, 3);
    buffer.beginFill(0x123456, 0.25);
    buffer.lineTo(8, 9);
    DrawCommandReader r(buffer);
    r.readLineStyle();
    // Reading a command leaves the positions at that command's start; its own counts are added by
    // the next read.
    EXPECT_EQ(r.oPos + r.iPos + r.fPos + r.bPos, 0);
    auto fill = r.readBeginFill();
    // The line style took four objects (thickness, scale mode, caps, joints), one integer
    // (colour), two doubles (alpha, miter limit) and one boolean (pixel hinting).
    EXPECT_EQ((std::array{r.oPos, r.iPos, r.fPos, r.bPos}), (std::array{4, 1, 2, 1}));
    EXPECT_EQ(fill.get_color(), 0x123456);
    EXPECT_EQ(fill.get_alpha(), 0.25);
    auto line = r.readLineTo();
    // The fill adds its colour and its alpha: 1 + 1 = 2 integers and 2 + 1 = 3 doubles.
    EXPECT_EQ(r.iPos, 2);
    EXPECT_EQ(r.fPos, 3);
    EXPECT_EQ(line.get_x(), 8);
    EXPECT_EQ(line.get_y(), 9);

    // Past the end every array reads its default.
    DrawCommandBuffer none;
    DrawCommandReader e(none);
    auto empty = e.readBeginFill();
    EXPECT_EQ(empty.get_color(), 0);
    EXPECT_EQ(empty.get_alpha(), 0);
}

TEST_F(DrawCommandBufferTest, AppendKeepsEveryCommandWithItsValuesInPlace) {
    auto bitmap = rt::make<BitmapData>(2, 2);
    auto matrix = rt::make<rt::Boxed<geom::Matrix>>(2, 0, 0, 2, 1, 1);
    DrawCommandBuffer source;
    source.lineStyle(3.0, 0xFF, 1, false, 2, std::nullopt, std::nullopt, 3);
    source.overrideBlendMode(3);
    source.beginBitmapFill(bitmap, matrix, true, false);

    // A target with content is tried as well as an empty one, because its own values shift the
    // appended ones: after the moveTo, two doubles lie before those of the line style.
    for (bool intoEmpty : {true, false}) {
        DrawCommandBuffer target;
        if (!intoEmpty) target.moveTo(0, 0);
        target.append(source);
        std::vector<T> expected = {T::LINE_STYLE, T::OVERRIDE_BLEND_MODE, T::BEGIN_BITMAP_FILL};
        if (!intoEmpty) expected.insert(expected.begin(), T::MOVE_TO);
        EXPECT_EQ(target.types(), expected) << intoEmpty;
        DrawCommandReader r(target);
        if (!intoEmpty) r.readMoveTo();
        EXPECT_EQ(*r.readLineStyle().get_thickness(), 3);
        EXPECT_EQ(r.readOverrideBlendMode().get_blendMode(), 3);
        auto fill = r.readBeginBitmapFill();
        EXPECT_EQ(fill.get_bitmap(), bitmap);
        EXPECT_EQ(fill.get_matrix(), matrix);
        EXPECT_TRUE(fill.get_repeat());
    }
}

TEST_F(DrawCommandBufferTest, EnumerationsConvertTheirOwnStringFormsOnly) {
    struct Case {
        std::optional<int32_t> got, want;
    };
    // Matching is exact, case included, so "Round" and "RGB" give nothing. A word has no code of
    // its own across classes: "none" is 0 for caps but 1 for scale modes and triangle culling.
    const Case cases[] = {
        {CapsStyle::fromString("Round"), std::nullopt},
        {CapsStyle::fromString("round"), 1},
        {CapsStyle::fromString("none"), 0},
        {LineScaleMode::fromString("none"), 1},
        {TriangleCulling::fromString("none"), 1},
        {InterpolationMethod::fromString("RGB"), std::nullopt},
        {InterpolationMethod::fromString("linearRGB"), 0},
        {GraphicsPathWinding::fromString("nonZero"), 1},
        {CapsStyle::fromString(rt::String()), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
    EXPECT_EQ(SpreadMethod::toString(rt::Dynamic(2)), "repeat");
    EXPECT_TRUE(SpreadMethod::toString(rt::Dynamic(3)).isNull());
    // A code may arrive as a double, but a name is not taken for a code: "miter" gives a null
    // string.
    EXPECT_EQ(JointStyle::toString(rt::Dynamic(1.0)), "miter");
    EXPECT_TRUE(JointStyle::toString(rt::Dynamic("miter")).isNull());

    // By name: the constants and the functions.
    auto member = [](std::string_view cls, std::string_view name) {
        return rt::Reflect::field(rt::Dynamic(const_cast<rt::ClassInfo*>(rt::Type::resolveClass(cls))), name);
    };
    EXPECT_EQ(member("kite.display.CapsStyle", "ROUND").toInt(), 1);
    const rt::Dynamic vertical[] = {rt::Dynamic("vertical")}, answer[] = {rt::Dynamic(42)};
    EXPECT_EQ(rt::Reflect::callMethod(member("kite.display.LineScaleMode", "fromString"), vertical).toInt(), 3);
    // The integer conversion hands its argument back, so 42 comes out as 42.
    EXPECT_EQ(rt::Reflect::callMethod(member("kite.display.SpreadMethod", "fromInt"), answer).toInt(), 42);
    EXPECT_TRUE(member("kite.display.TriangleCulling", "fromInt").isNull());
}

}  // namespace
}  // namespace kite::display::_internal
