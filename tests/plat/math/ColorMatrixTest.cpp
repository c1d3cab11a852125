/*
 * Checks the 4×5 colour matrix used to remap channels: how it takes over a caller's array, how it
 * builds 256-entry lookup tables, and how it packs a colour into offsets, combines with another
 * matrix and reports bad indices. Offsets are in 0–255 units and multipliers are plain factors.
 * The tables are shared between matrices, so the order of table reads matters. The last test
 * changes the global log switch and must put it back.
 */
#include <gtest/gtest.h>

#include "plat/math/ColorMatrix.h"
#include "plat/utils/Log.h"
#include "runtime/Thrown.h"

namespace plat::math {
namespace {

using utils::Float32Array;

TEST(ColorMatrixTest, ConstructionSharesOnlyTwentyElements) {
    Float32Array a(20);
    ColorMatrix m(a);
    m.set_redMultiplier(3);
    EXPECT_EQ(a.get(0), 3);
    EXPECT_EQ(m.data().view.get(), a.view.get());
    // 19 and 21 sit on either side of the accepted length 20. Neither array is adopted; the matrix
    // gets storage of its own, set to identity.
    for (int n : {19, 21}) {
        Float32Array wrong(n);
        ColorMatrix id(wrong);
        EXPECT_NE(id.data().view.get(), wrong.view.get());
        EXPECT_EQ(id.get_redMultiplier(), 1);
        EXPECT_EQ(id.get(1), 0);
    }
}

TEST(ColorMatrixTest, Tables) {
    ColorMatrix id;
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(id.getRedTable()[i], i);
        ASSERT_EQ(id.getAlphaTable()[i], i);
    }
    ColorMatrix m;
    m.set_redOffset(-10);
    // Exact arithmetic would give 10 and 245. The expected 9 and 244 pin the one-step loss of this
    // negative offset, while +100 below maps 0 to exactly 100.
    EXPECT_EQ(m.getRedTable()[20], 9);
    EXPECT_EQ(m.getRedTable()[255], 244);
    m.set_redOffset(100);
    EXPECT_EQ(m.getRedTable()[0], 100);
    EXPECT_EQ(m.getRedTable()[155], 255);
    m.set_alphaOffset(50);
    // Alpha 0 stays 0 despite the offset, so fully transparent pixels remain transparent, while 1
    // becomes 1 + 50 = 51.
    EXPECT_EQ(m.getAlphaTable()[0], 0);
    EXPECT_EQ(m.getAlphaTable()[1], 51);
    m.set_greenMultiplier(0.5);
    // Fractions are dropped, not rounded: 0.5 gives 0 and 127.5 gives 127.
    EXPECT_EQ(m.getGreenTable()[1], 0);
    EXPECT_EQ(m.getGreenTable()[255], 127);
    // One shared table per channel, holding the last matrix asked.
    const utils::UInt8Array first = id.getRedTable();
    EXPECT_EQ(first.get_length(), 256);
    EXPECT_EQ(m.getRedTable().view.get(), first.view.get());
    // `first` came from the identity matrix, whose entry 0 was 0. It reads 100 because the call on
    // m refilled the same storage with red offset 100.
    EXPECT_EQ(first[0], 100);
}

TEST(ColorMatrixTest, Color) {
    ColorMatrix m;
    EXPECT_EQ(m.set_color(0x336699), 0x336699);
    // 0x33, 0x66 and 0x99 are 51, 102 and 153. With the colour multipliers at 0, each red input
    // maps to 51.
    EXPECT_FLOAT_EQ(m.get_redOffset(), 51);
    EXPECT_FLOAT_EQ(m.get_greenOffset(), 102);
    EXPECT_FLOAT_EQ(m.get_blueOffset(), 153);
    EXPECT_EQ(m.get_redMultiplier(), 0);
    EXPECT_EQ(m.get_blueMultiplier(), 0);
    EXPECT_EQ(m.get_alphaMultiplier(), 1);
    EXPECT_EQ(m.get_color(), 0x336699);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(m.getRedTable()[i], 51);
}

TEST(ColorMatrixTest, ConcatComposes) {
    ColorMatrix a, b;
    a.set_redMultiplier(2);
    a.set_redOffset(10);
    b.set_redMultiplier(0.5);
    b.set_redOffset(4);
    // The argument acts on the channel first, then a: 2 × (0.5x + 4) + 10 = x + 18. The opposite
    // order would give an offset of 9.
    a.concat(b);
    EXPECT_EQ(a.get_redMultiplier(), 1);
    EXPECT_FLOAT_EQ(a.get_redOffset(), 18);
    ColorMatrix id;
    id.concat(id);
    EXPECT_EQ(id.get_greenMultiplier(), 1);
    EXPECT_EQ(id.get_greenOffset(), 0);
}

TEST(ColorMatrixTest, IndexAndNullErrors) {
    ColorMatrix m;
    EXPECT_THROW(m.copyFrom(nullptr), rt::Thrown);
    try {
        m.set(20, 1);
        FAIL();
    } catch (const rt::Thrown& t) {
        EXPECT_NE(std::string(t.what()).find("Index 20 out of bounds [0, ..., 19]"), std::string::npos);
    }
    // The switch is global, so it must be set back to true below or later tests would stop seeing
    // throws.
    utils::Log::throwErrors = false;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(m.get(-1), 0);
    m.set(25, 3);
    ::testing::internal::GetCapturedStdout();
    utils::Log::throwErrors = true;
    ColorMatrix copy;
    copy.set_blueOffset(7);
    m.copyFrom(&copy);
    EXPECT_FLOAT_EQ(m.get_blueOffset(), 7);
    EXPECT_NE(m.data().view.get(), copy.data().view.get());
}

}  // namespace
}  // namespace plat::math
