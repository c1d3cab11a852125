/*
 * Tests a filter that moves each pixel by an amount read from a second bitmap, the map, with one
 * colour channel chosen for each axis. Both the CPU form and the shader take the scales from one 4
 * × 4 matrix that belongs to the class, not to the filter, so it has to be read right after the
 * filter that filled it. The first test collects the inputs that must move nothing, the second
 * follows the green channel through matrix, pixels and uniforms, and the last covers the change
 * flag and cloning.
 */
#include <gtest/gtest.h>

#include "kite/KiteTest.h"
#include "kite/filters/FilterTestSupport.h"
#include "kite/filters/DisplacementMapFilter.h"

namespace kite::filters {
namespace {

using namespace testing;

struct DisplacementMapFilterTest : KiteTest {};

// A 4 × 1 opaque ramp of red values, so that any move shows.
std::vector<uint32_t> ramp() { return {0xFF100000, 0xFF200000, 0xFF300000, 0xFF400000}; }

std::vector<uint32_t> displaced(DisplacementMapFilter& f) {
    auto source = bitmap(4, 1, ramp());
    auto dest = bitmap(4, 1);
    // The pixels are read from the bitmap the filter returns, without assuming that it is dest.
    auto result = f.applyFilter_(dest, source, geom::Rectangle(0, 0, 4, 1), geom::Point());
    return pixels(*result);
}

// Copies the shared matrix out as plain numbers, before another filter writes over it.
std::vector<double> matrix() {
    std::vector<double> out;
    for (auto& v : DisplacementMapFilter::matrixData().items) out.push_back(v.toNumber());
    return out;
}

TEST_F(DisplacementMapFilterTest, MapsThatMoveNothingLeaveTheRaster) {
    // A map value of 128 is the resting point: less moves one way, more the other.
    auto uniform = bitmap(4, 1, std::vector<uint32_t>(4, 0xFF808000));
    auto clear = bitmap(4, 1, std::vector<uint32_t>(4, 0x00FFFF00));
    auto empty = rt::make<display::BitmapData>(0, 0);
    auto disposed = bitmap(4, 1, std::vector<uint32_t>(4, 0xFFFFFF00));
    disposed->dispose();
    // Red and green are full here, so the image would move if the filter read a channel that its
    // codes do not name.
    auto strong = bitmap(4, 1, std::vector<uint32_t>(4, 0xFFFFFF00));
    struct Case {
        const char* name;
        rt::Ref<display::BitmapData> map;
        int32_t x, y;
        bool filed;  // whether the scales reach the matrix
    } cases[] = {
        {"uniform 128", uniform, 1, 2, true}, {"alpha 0", clear, 1, 2, true},
        {"no map", nullptr, 1, 2, false},     {"empty map", empty, 1, 2, false},
        {"disposed map", disposed, 1, 2, false}, {"no channel codes", strong, 0, 0, false},
        {"blue and alpha", strong, 4, 8, false},
    };
    for (auto& c : cases) {
        DisplacementMapFilter f(c.map, std::nullopt, c.x, c.y, 10, 10);
        EXPECT_EQ(displaced(f), ramp()) << c.name;
        f.initShader_(nullptr, 0, nullptr);
        // The matrix must be all zeros exactly where the scales do not reach it. The first two
        // cases do file their scales and still move nothing, because of the map's pixels.
        EXPECT_EQ(matrix() == std::vector<double>(16, 0.0), !c.filed) << c.name;
    }
}

TEST_F(DisplacementMapFilterTest, EitherChannelDrivesTheAxisItIsNamedFor) {
    auto green = bitmap(4, 1, std::vector<uint32_t>(4, 0xFF00FF00));  // green full: +127/255 of a swing
    // Code 2 picks green. The scale is divided by the raster's size on that axis: 4 / 4 = 1 for x
    // and 4 / 1 = 4 for y. Entry 1 links green to x and entry 5 links green to y.
    struct Case {
        int32_t componentX, componentY;
        std::vector<double> matrix;
        std::vector<uint32_t> out;
    } cases[] = {
        // x moved by floor(127/255 × 4) = 1 pixel; the last pixel samples beyond the source.
        {2, 0, {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0xFF200000, 0xFF300000, 0xFF400000, 0}},
        {0, 2, {0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0}},  // y moves off the 1-row image
    };
    for (auto& c : cases) {
        DisplacementMapFilter f(green, std::nullopt, c.componentX, c.componentY, 4, 4);
        f.smooth_ = false;  // whole-pixel moves
        EXPECT_EQ(displaced(f), c.out) << c.componentX;
        EXPECT_EQ(matrix(), c.matrix) << c.componentX;
        auto s = f.initShader_(nullptr, 0, nullptr);
        EXPECT_EQ(s->input("mapTexture")->input, green);
        // Read once more after initShader_, so that the uniform is compared with what the matrix
        // holds at that moment.
        std::vector<double> displacements;
        for (auto& v : DisplacementMapFilter::matrixData().items) displacements.push_back(v.toNumber());
        EXPECT_EQ(values(*s, "uDisplacements"), displacements);
        EXPECT_EQ(values(*s, "uOffsets"), (std::vector<double>{0.5, 0.5, 0, 0}));
    }
    // The map point is given in pixels and reaches the shader as a share of the map's size: 2 / 4
    // = 0.5 and 1 / 1 = 1.
    DisplacementMapFilter moved(green, geom::Point(2, 1), 1, 2, 4, 4);
    auto s = moved.initShader_(nullptr, 0, nullptr);
    EXPECT_EQ(values(*s, "mapTextureCoordsOffset"), (std::vector<double>{0.5, 1}));
}

TEST_F(DisplacementMapFilterTest, SettersRaiseTheFlagOnChangeOnly) {
    DisplacementMapFilter f;
    EXPECT_TRUE(f.renderDirty_);
    EXPECT_EQ(f.get_mode(), "wrap");
    EXPECT_EQ(f.get_mapPoint()->x, 0);
    f.renderDirty_ = false;
    // The string is put together at run time, so an equal mode has to be recognised by its
    // characters, not by its storage.
    f.set_mode(rt::String(std::string("wr") + "ap"));
    f.set_scaleX(0);
    // A new point with equal coordinates is no change either.
    f.set_mapPoint(geom::Point(0, 0));
    f.set_mapBitmap(nullptr);
    EXPECT_FALSE(f.renderDirty_);
    f.set_mode(rt::String("clamp"));
    EXPECT_TRUE(f.renderDirty_);
    f.renderDirty_ = false;
    // Null after "clamp" is a change. Passed to the constructor, as further down, null reads back
    // as "wrap".
    f.set_mode(rt::String());
    EXPECT_TRUE(f.renderDirty_);
    f.renderDirty_ = false;
    // NaN differs from every number, so it counts as a change from 0.
    f.set_scaleX(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(f.renderDirty_);

    auto map = bitmap(2, 2);
    DisplacementMapFilter g(map, geom::Point(1, 2), 1, 2, 3, 4, rt::String(), 5, 0.5);
    auto c = g.clone();
    auto* copy = dynamic_cast<DisplacementMapFilter*>(c.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->get_mapBitmap(), map);
    EXPECT_EQ(copy->get_mapPoint()->y, 2);
    EXPECT_EQ(copy->get_mode(), "wrap");
    EXPECT_EQ(copy->get_scaleY(), 4);
    EXPECT_EQ(copy->get_color(), 5);
    EXPECT_TRUE(copy->renderDirty_);
}

}  // namespace
}  // namespace kite::filters
