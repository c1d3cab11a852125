// The glow and the drop shadow: parameters, GPU passes and the CPU form.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kite/KiteTest.h"
#include "kite/filters/FilterTestSupport.h"
#include "kite/filters/DropShadowFilter.h"
#include "kite/filters/GlowFilter.h"
#include "plat/graphics/_internal/ImageDataUtil.h"

namespace kite::filters {
namespace {

using namespace testing;
using Shaders = std::vector<const display::Shader*>;

struct HaloFilterTest : KiteTest {};

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// What each pass was set up with, one entry per pass at the same index in every list. The values
// are copied while the passes run because a shader object is shared: all six blur passes of a glow
// return the same one, and the next initShader_ call overwrites its parameters. An inner list is
// empty when the shader has no such parameter. The shader pointers are borrowed and serve for
// comparing addresses.
struct Passes {
    Shaders shaders;
    std::vector<std::vector<double>> radius, color, strength, offset;
};

// Sets up the passes in ascending order, as a renderer would, without drawing anything. Each
// shader is read before the next pass is prepared.
Passes run(BitmapFilter& f, const rt::Ref<display::BitmapData>& source = nullptr) {
    Passes out;
    for (int32_t p = 0; p < f.numShaderPasses_; ++p) {
        auto s = f.initShader_(nullptr, p, source);
        out.shaders.push_back(s.get());
        out.radius.push_back(values(*s, "uRadius"));
        out.color.push_back(values(*s, "uColor"));
        out.strength.push_back(values(*s, "uStrength"));
        out.offset.push_back(values(*s, "offset"));
    }
    return out;
}

TEST_F(HaloFilterTest, GlowPasses) {
    GlowFilter f;
    EXPECT_EQ(f.leftExtension_, 9);
    EXPECT_EQ(f.topExtension_, 9);
    EXPECT_EQ(f.rightExtension_, 9);
    EXPECT_EQ(f.bottomExtension_, 9);
    EXPECT_TRUE(f.preserveObject_);
    EXPECT_TRUE(f.renderDirty_);
    auto source = bitmap(1, 1);
    auto p = run(f, source);
    ASSERT_EQ(p.shaders.size(), 7u);
    // Three horizontal passes come before three vertical ones, and the third on each axis has half
    // the radius of the two before it.
    const std::vector<std::vector<double>> radii = {{3, 0}, {3, 0}, {1.5, 0}, {0, 3}, {0, 3}, {0, 1.5}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(p.shaders[i], &GlowFilter::blurAlphaShader());
        EXPECT_EQ(p.radius[i], radii[i]) << i;
        // Strength 2 goes into the last blur pass alone. Given to all six passes it would multiply
        // up to 64.
        EXPECT_EQ(p.strength[i], std::vector<double>{i == 5 ? 2.0 : 1.0}) << i;
        EXPECT_EQ(p.color[i], (std::vector<double>{1, 0, 0, 1})) << i;
    }
    EXPECT_EQ(p.shaders[6], &GlowFilter::combineShader());
    EXPECT_EQ(p.offset[6], (std::vector<double>{0, 0}));
    // The last pass lays the object over its blurred alpha, so it needs the original source bound
    // beside the blur result.
    EXPECT_EQ(GlowFilter::combineShader().input("sourceBitmap")->input, source);

    // inner: the inversion first, the inner combination last; knockout changes the last shader only.
    struct Case {
        // An inner glow counts 1 inversion, 6 blurs and 1 combination, which makes 8 passes.
        // Knockout swaps a shader without adding a pass, so the outer form stays at 7.
        bool inner, knockout;
        size_t passes;
        const display::Shader* first;
        const display::Shader* last;
    } cases[] = {
        {true, false, 8, &GlowFilter::invertAlphaShader(), &GlowFilter::innerCombineShader()},
        {true, true, 8, &GlowFilter::invertAlphaShader(), &GlowFilter::innerCombineKnockoutShader()},
        {false, true, 7, &GlowFilter::blurAlphaShader(), &GlowFilter::combineKnockoutShader()},
    };
    for (auto& c : cases) {
        GlowFilter g;
        // A new glow starts out dirty, so the flag is lowered first; otherwise the check after the
        // setters would prove nothing.
        g.renderDirty_ = false;
        g.set_inner(c.inner);
        g.set_knockout(c.knockout);
        EXPECT_TRUE(g.renderDirty_);
        auto q = run(g);
        ASSERT_EQ(q.shaders.size(), c.passes);
        EXPECT_EQ(q.shaders.front(), c.first);
        EXPECT_EQ(q.shaders.back(), c.last);
    }
}

TEST_F(HaloFilterTest, GlowColourAndAlphaReachTheLastBlurPassPremultiplied) {
    GlowFilter topByte(static_cast<int32_t>(0xAAFF8000), 0.5);
    auto p = run(topByte);
    // Green is 0x80, so it arrives as 128/255, about 0.502. The top byte 0xAA plays no part: alpha
    // comes from the second argument.
    const double half = 128 / 255.0;
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(p.color[i], (std::vector<double>{1, half, 0, 1})) << i;
    // Alpha is multiplied in once, at the last blur pass: red 1 becomes 0.5 and green 0.502
    // becomes about 0.251. The earlier passes keep alpha 1, or it would be applied repeatedly.
    EXPECT_EQ(p.color[5], (std::vector<double>{0.5, half * 0.5, 0, 0.5}));

    // Blur 0 along x: no horizontal pass, extensions 0 on that axis.
    GlowFilter flat(0xFF0000, 1, 0, 6);
    EXPECT_EQ(flat.leftExtension_, 0);
    // Three vertical blurs and the combination make 4; the inversion for inner adds a fifth.
    EXPECT_EQ(flat.numShaderPasses_, 4);
    flat.set_inner(true);
    EXPECT_EQ(flat.numShaderPasses_, 5);
}

TEST_F(HaloFilterTest, DropShadowOffsetsExtensionsAndPasses) {
    DropShadowFilter f;
    EXPECT_EQ(f.offsetX_, 2);
    EXPECT_EQ(f.offsetY_, 2);
    auto p = run(f);
    ASSERT_EQ(p.shaders.size(), 5u);
    // Two passes per axis here, against three for the glow above, so the combination is the fifth
    // pass.
    const std::vector<std::vector<double>> radii = {{2, 0}, {2, 0}, {0, 2}, {0, 2}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(p.radius[i], radii[i]);
        EXPECT_EQ(p.strength[i], std::vector<double>{1});
        EXPECT_EQ(p.color[i], (std::vector<double>{0, 0, 0, 1}));
    }
    EXPECT_EQ(p.shaders[4], &GlowFilter::combineShader());
    EXPECT_EQ(p.offset[4], (std::vector<double>{2, 2}));

    // Offsets are the distance split along the angle and cut towards zero: 4 at 45 degrees gives
    // 2.83 and so 2, and at -45 degrees y gives -2, not -3. Every side starts from an extension of
    // 4, and the offset is added only on the side it points to: at 180 degrees left is 4 + 4 = 8
    // and right stays 4. A NaN or infinite distance counts as no offset.
    struct Case {
        double distance, angle;
        double x, y;
        int32_t top, bottom, left, right;
    } cases[] = {
        {4, 45, 2, 2, 4, 6, 4, 6},      {4, 180, -4, 0, 4, 4, 8, 4},  {4.9, 90, 0, 4, 4, 8, 4, 4},
        {4, -45, 2, -2, 6, 4, 4, 6},    {NaN, 45, 0, 0, 4, 4, 4, 4},
        {std::numeric_limits<double>::infinity(), 0, 0, 0, 4, 4, 4, 4},
    };
    for (auto& c : cases) {
        DropShadowFilter d(c.distance, c.angle);
        SCOPED_TRACE(c.angle);
        EXPECT_EQ(d.offsetX_, c.x);
        EXPECT_EQ(d.offsetY_, c.y);
        EXPECT_EQ(d.topExtension_, c.top);
        EXPECT_EQ(d.bottomExtension_, c.bottom);
        EXPECT_EQ(d.leftExtension_, c.left);
        EXPECT_EQ(d.rightExtension_, c.right);
    }
}

TEST_F(HaloFilterTest, DropShadowFinalShaderAndSetters) {
    // Hiding the object has its own shader only for a plain outer shadow. With knockout the outer
    // knockout shader is used whether or not hide is set, and an inner shadow with hide ends in
    // the inner knockout shader although knockout is off.
    struct Case {
        bool inner, knockout, hide;
        const display::Shader* last;
    } cases[] = {
        {false, false, true, &DropShadowFilter::hideShader()},
        {false, true, true, &GlowFilter::combineKnockoutShader()},
        {true, false, true, &GlowFilter::innerCombineKnockoutShader()},
        {true, false, false, &GlowFilter::innerCombineShader()},
    };
    for (auto& c : cases) {
        DropShadowFilter d(4, 45, 0, 1, 4, 4, 1, 1, c.inner, c.knockout, c.hide);
        auto p = run(d);
        EXPECT_EQ(p.shaders.back(), c.last);
        EXPECT_EQ(p.offset.back(), (std::vector<double>{2, 2}));
    }

    DropShadowFilter d;
    d.renderDirty_ = false;
    d.set_color(0x123456);
    EXPECT_TRUE(d.renderDirty_);
    // A colour change asks for a new rendering but leaves the geometry alone: offset 2, 4 blurs
    // plus 1 combination, and right extension 4 + 2 = 6.
    EXPECT_EQ(d.offsetX_, 2);
    EXPECT_EQ(d.numShaderPasses_, 5);
    EXPECT_EQ(d.rightExtension_, 6);
    // Setting a property to the value it already holds must not raise the flag; 4 is the distance
    // the filter was built with.
    d.renderDirty_ = false;
    d.set_color(0x123456);
    d.set_distance(4);
    EXPECT_FALSE(d.renderDirty_);
    d.set_distance(8);
    // 8 at 45 degrees is 5.66, cut to 5, and the right extension follows as 4 + 5 = 9.
    EXPECT_EQ(d.offsetX_, 5);
    EXPECT_EQ(d.rightExtension_, 9);
    d.set_inner(true);
    EXPECT_EQ(d.numShaderPasses_, 6);
    // Unlike the bare BitmapFilter, this clone carries over the values given through the setters.
    auto c = d.clone();
    auto* copy = dynamic_cast<DropShadowFilter*>(c.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->get_distance(), 8);
    EXPECT_EQ(copy->get_color(), 0x123456);
    EXPECT_TRUE(copy->get_inner());
}

// The CPU form gives the outer halo with the object over it whatever the flags say: the image layer's
// blur of the object, tinted, under the object by the combining formula, within one step.
void expectOuterHalo(BitmapFilter& filter, double dx, double dy, double blur, double alpha, uint32_t color) {
    // The square covers columns and rows 6 to 9, leaving six clear pixels on each side for the
    // halo. A shadow moved by 3 still has three clear columns to its right.
    auto object = square(16, 6, 6, 4, 0xFFFFFFFF);
    auto blurred = bitmap(16, 16);
    plat::math::Rectangle all(0, 0, 16, 16);
    plat::math::Vector2 at(dx, dy);
    plat::graphics::_internal::ImageDataUtil::gaussianBlur(*blurred->image, *object->image, all, at, blur, blur, 1);

    // A second copy of the square is filtered in place, so object keeps the unfiltered pixels for
    // the expected values.
    auto result = square(16, 6, 6, 4, 0xFFFFFFFF);
    result->applyFilter(result.get(), geom::Rectangle(0, 0, 16, 16), geom::Point(), &filter);
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            const uint32_t src = object->getPixel32(x, y), out = result->getPixel32(x, y);
            const double sa = channel(src, 24) / 255.0, ga = channel(blurred->getPixel32(x, y), 24) / 255.0 * alpha;
            // Source-over for alpha: inside the square sa is 1 and the halo drops out, while
            // outside sa is 0 and only the halo's alpha remains.
            const double oa = sa + ga * (1 - sa);
            EXPECT_NEAR(channel(out, 24), oa * 255, 1.0) << x << "," << y;
            for (int shift : {16, 8, 0}) {
                const double premultiplied = channel(src, shift) * sa + channel(color, shift) * ga * (1 - sa);
                // getPixel32 gives straight colour, so it is multiplied by its alpha before
                // comparing. At alpha 2, one premultiplied step is worth about 127 straight steps,
                // and a tolerance of 1 on straight values would fail from rounding alone.
                EXPECT_NEAR(channel(out, shift) * channel(out, 24) / 255.0, premultiplied, 1.0)
                    << x << "," << y << " shift " << shift;
            }
        }
    }
}

TEST_F(HaloFilterTest, CpuFormsGiveTheOuterHaloUnderTheObject) {
    struct Flags {
        bool inner, knockout, hide;
    } flags[] = {{false, false, false}, {false, true, false}, {true, false, false}, {false, false, true}};
    for (auto& c : flags) {
        // The trace number packs the flags as bits, so 4 means inner only and 1 means hide only.
        SCOPED_TRACE(c.inner * 4 + c.knockout * 2 + c.hide);
        GlowFilter glow(0xFF0000, 1, 4, 4, 1, 1, c.inner, c.knockout);
        expectOuterHalo(glow, 0, 0, 4, 1, 0xFF0000);
        // Distance 3 at angle 0 moves the shadow by (3, 0), which has to match the dx and dy given
        // to the check.
        DropShadowFilter shadow(3, 0, 0x0000FF, 0.5, 4, 4, 1, 1, c.inner, c.knockout, c.hide);
        expectOuterHalo(shadow, 3, 0, 4, 0.5, 0x0000FF);
    }
    // A colour with its top byte set tints as its low 24 bits.
    GlowFilter topByte(static_cast<int32_t>(0x7F00FF00), 1, 4, 4, 1, 1);
    expectOuterHalo(topByte, 0, 0, 4, 1, 0x00FF00);
}

}  // namespace
}  // namespace kite::filters
