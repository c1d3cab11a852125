/*
 * Pins down how a blur's two amounts and its quality turn into raster extensions, shader passes
 * and the radius of each pass, and when a setter marks the filter for redrawing. Constructor and
 * setters hold the values to their ranges first, and the extensions and pass counts follow from
 * the held values. The shader side is read back pass by pass through initShader_, while the last
 * test runs the CPU form on one row of pixels.
 */
#include <gtest/gtest.h>

#include <limits>

#include "kite/KiteTest.h"
#include "kite/filters/FilterTestSupport.h"
#include "kite/filters/BlurFilter.h"

namespace kite::filters {
namespace {

using namespace testing;

struct BlurFilterTest : KiteTest {};

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The radii of every GPU pass, two values per pass.
std::vector<double> radii(BlurFilter& f) {
    std::vector<double> out;
    for (int32_t p = 0; p < f.numShaderPasses_; ++p) {
        // All passes share one static shader, so its radius has to be copied out before the next
        // initShader_ call replaces it.
        auto shader = f.initShader_(nullptr, p, nullptr);
        EXPECT_EQ(shader.get(), &BlurFilter::blurShader());
        for (double v : values(*shader, "uRadius")) out.push_back(v);
    }
    return out;
}

// The expected pass counts fit blur × quality / 4, brought to a whole number, plus one: 10 × 3 / 4
// = 7.5 gives 8 + 1 = 9. A blur of 0 gives no passes at all. The radius halves after every second
// pass, so 10, 10, 5, 5 and so on down to 0.625 at the ninth. Extensions round up, 2.5 to 3.
TEST_F(BlurFilterTest, ParametersGiveExtensionsAndPasses) {
    struct Case {
        double blurX, blurY;
        int32_t quality;
        int32_t left, top, horizontal, vertical;
        std::vector<double> radii;
    } cases[] = {
        {4, 4, 1, 4, 4, 2, 2, {4, 0, 4, 0, 0, 4, 0, 4}},
        {10, 0, 3, 10, 0, 9, 0, {10, 0, 10, 0, 5, 0, 5, 0, 2.5, 0, 2.5, 0, 1.25, 0, 1.25, 0, 0.625, 0}},
        {2.5, -1, 1, 3, 0, 2, 0, {2.5, 0, 2.5, 0}},
        {4, 0, 0, 4, 0, 1, 0, {4, 0}},
        {1000, NaN, 1, 255, 0, 65, 0, {}},
        {1, 1, 99, 1, 1, 5, 5, {}},  // the quality held to 15
    };
    for (auto& c : cases) {
        BlurFilter f(c.blurX, c.blurY, c.quality);
        SCOPED_TRACE(c.blurX);
        EXPECT_EQ(f.leftExtension_, c.left);
        EXPECT_EQ(f.rightExtension_, c.left);
        EXPECT_EQ(f.topExtension_, c.top);
        EXPECT_EQ(f.bottomExtension_, c.top);
        EXPECT_EQ(f.horizontalPasses_, c.horizontal);
        EXPECT_EQ(f.verticalPasses_, c.vertical);
        EXPECT_EQ(f.numShaderPasses_, c.horizontal + c.vertical);
        EXPECT_TRUE(f.renderDirty_);
        // An empty list means that the case checks the counts without the radii.
        if (!c.radii.empty()) {
            EXPECT_EQ(radii(f), c.radii);
        }
    }
    // The getters return the held values, not the ones passed in: NaN reads back as 0.
    BlurFilter held(1000, NaN, 99);
    EXPECT_EQ(held.get_blurX(), 255);
    EXPECT_EQ(held.get_blurY(), 0);
    EXPECT_EQ(held.get_quality(), 15);
}

TEST_F(BlurFilterTest, SettersRaiseTheFlagOnlyOnChange) {
    BlurFilter f(0, 4, 1);
    // The constructor leaves the flag raised, so it is lowered before the setters are tried.
    f.renderDirty_ = false;
    f.set_blurX(0);
    f.set_blurX(NaN);  // held to 0: no change
    f.set_quality(1);
    EXPECT_FALSE(f.renderDirty_);
    // The setter works out the passes at once: 6 × 1 / 4 = 1.5 gives 2 + 1 = 3, and with the 2
    // vertical ones 5 in all.
    f.set_blurX(6);
    EXPECT_TRUE(f.renderDirty_);
    EXPECT_EQ(f.horizontalPasses_, 3);
    EXPECT_EQ(f.leftExtension_, 6);
    EXPECT_EQ(f.rightExtension_, 6);
    EXPECT_EQ(f.numShaderPasses_, 5);

    auto c = f.clone();
    auto* copy = dynamic_cast<BlurFilter*>(c.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->get_blurX(), 6);
    EXPECT_EQ(copy->get_blurY(), 4);
    EXPECT_EQ(copy->get_quality(), 1);
    // The clone has to be drawn for the first time, so its own flag is up.
    EXPECT_TRUE(copy->renderDirty_);
}

TEST_F(BlurFilterTest, CpuFormIsTheImageLayersBlur) {
    auto source = bitmap(5, 1, {0xFF000000, 0xFF000000, 0xFFFF0000, 0xFF000000, 0xFF000000});
    auto dest = bitmap(5, 1);
    // A blur of 2 averages three neighbours here: the single red 255 becomes 255 / 3 = 85 on
    // itself and on both sides.
    BlurFilter f(2, 0, 1);
    EXPECT_EQ(f.applyFilter_(dest, source, geom::Rectangle(0, 0, 5, 1), geom::Point()), dest);
    std::vector<int> red;
    for (uint32_t p : pixels(*dest)) red.push_back(channel(p, 16));
    EXPECT_EQ(red, (std::vector<int>{0, 85, 85, 85, 0}));
}

}  // namespace
}  // namespace kite::filters
