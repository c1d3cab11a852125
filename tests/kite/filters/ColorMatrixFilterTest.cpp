/*
 * Covers a filter that computes each output channel from a weighted sum of the input channels plus
 * an offset, given as a flat list of 20 numbers. The CPU form is compared pixel by pixel, and the
 * shader form by the uniforms it receives. The filter keeps the very list it is given, so an edit
 * through any holder of that list takes effect without a setter call, and clones share it too. The
 * last test goes through the bitmap's own applyFilter to check how the rectangles are clipped.
 */
#include <gtest/gtest.h>

#include "kite/KiteTest.h"
#include "kite/filters/FilterTestSupport.h"
#include "kite/filters/ColorMatrixFilter.h"
#include "kite/filters/_internal/FilterMath.h"

namespace kite::filters {
namespace {

using namespace testing;
using _internal::numberList;

struct ColorMatrixFilterTest : KiteTest {};

// Four rows of five, for red, green, blue and alpha: four weights, then the offset. The ones sit
// at 0, 6, 12 and 18, and index 19 is the alpha offset.
rt::Ref<rt::Array> identity() { return numberList({1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}); }

// Runs the filter in place over the whole bitmap, as the renderer's driver does.
std::vector<uint32_t> filtered(ColorMatrixFilter& f, const std::vector<uint32_t>& argb) {
    // Source and destination are one bitmap, so the filter must not read a pixel again after
    // writing it.
    auto b = bitmap(static_cast<int32_t>(argb.size()), 1, argb);
    EXPECT_EQ(f.applyFilter_(b, b, geom::Rectangle(0, 0, b->width, 1), geom::Point()), b);
    return pixels(*b);
}

TEST_F(ColorMatrixFilterTest, CpuFormPerMatrix) {
    // Red 0xC8 is 200; doubled to 400 it is held at 255.
    auto doubleRed = identity();
    doubleRed->set(0, rt::Dynamic(2.0));
    // Offsets are in units of 0 to 255. Alpha 0x80 rises to 0xFF, yet a fully transparent pixel
    // stays zero in spite of the offset.
    auto alphaOffset = identity();
    alphaOffset->set(19, rt::Dynamic(255.0));
    // A NaN in the red row turns red to 0 and leaves the other channels as they were.
    auto nanRow = identity();
    nanRow->set(1, rt::Dynamic(std::numeric_limits<double>::quiet_NaN()));
    // A null matrix acts as the identity. With five entries the missing rows count as zeros, so
    // alpha becomes 0 and the whole pixel is cleared.
    struct Case {
        const char* name;
        rt::Ref<rt::Array> matrix;
        std::vector<uint32_t> in, out;
    } cases[] = {
        {"identity", nullptr, {0xFFC80A0A, 0xFF000000, 0xFFFFFFFF, 0xFF7F3F1F}, {0xFFC80A0A, 0xFF000000, 0xFFFFFFFF, 0xFF7F3F1F}},
        {"double red", doubleRed, {0xFFC80A0A}, {0xFFFF0A0A}},
        {"alpha offset", alphaOffset, {0x00000000, 0x80FF0000}, {0x00000000, 0xFFFF0000}},
        {"five entries", numberList({1, 0, 0, 0, 0}), {0xFFC80A0A, 0x80FFFFFF}, {0, 0}},
        {"NaN weight", nanRow, {0xFFC80A0A}, {0xFF000A0A}},
    };
    for (auto& c : cases) {
        ColorMatrixFilter f(c.matrix);
        EXPECT_EQ(filtered(f, c.in), c.out) << c.name;
    }
}

TEST_F(ColorMatrixFilterTest, MatrixIsTheListItselfAndRaisesNoFlag) {
    ColorMatrixFilter f;
    ASSERT_EQ(f.get_matrix()->length(), 20);
    EXPECT_EQ(f.get_matrix()->get(18).toNumber(), 1);
    EXPECT_EQ(f.numShaderPasses_, 1);
    EXPECT_FALSE(f.needSecondBitmapData_);
    EXPECT_FALSE(f.renderDirty_);

    auto list = identity();
    f.set_matrix(list);
    // Setting a matrix neither raises the flag nor, as the next lines show, lowers one that is
    // already up.
    EXPECT_FALSE(f.renderDirty_);
    f.renderDirty_ = true;
    f.set_matrix(nullptr);
    EXPECT_TRUE(f.renderDirty_);
    f.set_matrix(list);
    EXPECT_EQ(f.get_matrix(), list);

    // The clone is made before the edit and still shows it, because both filters hold the same
    // list.
    auto c = f.clone();
    f.get_matrix()->set(4, rt::Dynamic(255));  // red offset, through the list the getter gave
    EXPECT_EQ(filtered(f, {0xFF000000}), std::vector<uint32_t>{0xFFFF0000});
    EXPECT_EQ(filtered(*dynamic_cast<ColorMatrixFilter*>(c.get()), {0xFF000000}), std::vector<uint32_t>{0xFFFF0000});
}

TEST_F(ColorMatrixFilterTest, ShaderTakesRowsAsColumnsAndOffsetsInUnits) {
    auto m = rt::make<rt::Array>();
    // Each weight spells its own place, 10 × row + column, so a swapped row or column shows up as
    // a wrong number. The offsets are 51, which the shader gets as 51 / 255 = 0.2.
    for (int i = 0; i < 20; ++i) m->push(rt::Dynamic(i % 5 == 4 ? 51.0 : 10.0 * (i / 5) + i % 5));
    ColorMatrixFilter f(m);
    auto s = f.initShader_(nullptr, 0, nullptr);
    EXPECT_EQ(s.get(), &ColorMatrixFilter::colorMatrixShader());
    EXPECT_EQ(values(*s, "uOffsets"), (std::vector<double>{0.2, 0.2, 0.2, 0.2}));
    const auto mult = values(*s, "uMultipliers");
    ASSERT_EQ(mult.size(), 16u);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(mult[4 * r + c], 10.0 * r + c) << r << c;  // column r holds row r

    // Entries beyond the end of a short list reach the shader as 0, not as the identity's ones.
    ColorMatrixFilter shortList(numberList({2}));
    auto t = shortList.initShader_(nullptr, 0, nullptr);
    EXPECT_EQ(values(*t, "uMultipliers"), (std::vector<double>{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ColorMatrixFilterTest, ApplyFilterWritesOnlyInsideBothBitmaps) {
    auto red = identity();
    // Weight 0 with offset 255 makes red full whatever it was, so a changed pixel is easy to tell
    // from a grey one.
    red->set(0, rt::Dynamic(0.0));
    red->set(4, rt::Dynamic(255.0));
    ColorMatrixFilter f(red);
    // The rectangle at (2, 2) has just 2 × 2 pixels inside the bitmap, which land at the top left
    // as indices 0, 1, 4 and 5. The one at (-3, -3) keeps its offset when clipped: source pixel
    // (0, 0) lands at (3, 3), index 15. The last point lies outside, so nothing is written.
    struct Case {
        geom::Rectangle rect;
        geom::Point point;
        std::vector<int> changed;  // indices of the pixels that turn red
    } cases[] = {
        {{2, 2, 10, 10}, {0, 0}, {0, 1, 4, 5}},
        {{-3, -3, 10, 10}, {0, 0}, {15}},
        {{0, 0, 4, 4}, {100, -100}, {}},
    };
    for (auto& c : cases) {
        auto b = bitmap(4, 4, std::vector<uint32_t>(16, 0xFF646464));
        b->applyFilter(b.get(), c.rect, c.point, &f);
        auto out = pixels(*b);
        for (int i = 0; i < 16; ++i) {
            const bool turned = std::find(c.changed.begin(), c.changed.end(), i) != c.changed.end();
            EXPECT_EQ(out[i], turned ? 0xFFFF6464u : 0xFF646464u) << c.rect.x << " pixel " << i;
        }
    }
}

}  // namespace
}  // namespace kite::filters
