/*
 * Checks the 4×4 matrix, a thin wrapper over a 16-element float array that it shares with the
 * caller. Translation sits in elements 12 to 14, and append and prepend decide whether the other
 * matrix acts after or before. Because elements are floats while the interface uses doubles,
 * expected values are floats widened to double, or are compared with a tolerance. Bad indices go
 * through the log, which throws or just prints depending on a global switch.
 */
#include <gtest/gtest.h>

#include "plat/math/Matrix4.h"
#include "plat/utils/Log.h"
#include "runtime/Thrown.h"
#include "plat/utils/Registered.h"

namespace plat::math {
namespace {

using utils::Float32Array;

using testing_::thrownText;

void expectElements(const Matrix4& m, const float (&e)[16]) {
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.get(i), static_cast<double>(e[i])) << "element " << i;
}

struct Matrix4Test : ::testing::Test {
    // The switch is global, so it is restored here rather than in the test body; this also runs
    // when a test stops early at an exception.
    void TearDown() override { utils::Log::throwErrors = true; }
};

TEST_F(Matrix4Test, Ortho) {
    Matrix4 m;
    m.createOrtho(0, 800, 600, 0, -1000, 1000);
    // Worked out: x scale 2 / 800 = 0.0025, y scale 2 / (0 − 600) = -1/300, z scale -2 / 2000 =
    // -0.001. The translation -1, 1 moves the top left corner (0, 0) to (-1, 1).
    expectElements(m, {0.0025f, 0, 0, 0, 0, static_cast<float>(-1.0 / 300), 0, 0, 0, 0, -0.001f, 0, -1, 1, 0, 1});
    Matrix4 inv = m.clone();
    EXPECT_TRUE(inv.invert());
    inv.append(m);
    // Elements 0, 5, 10 and 15 form the diagonal, so this tests for the identity within float
    // rounding.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(inv.get(i), i % 5 == 0 ? 1 : 0, 1e-6);
}

TEST_F(Matrix4Test, SharesItsArray) {
    Float32Array a(16);
    Matrix4 m(a);
    m.set(3, 7);
    EXPECT_EQ(a.get(3), 7);
    EXPECT_EQ(Matrix4(a).get(3), 7);
    Float32Array small(9);
    Matrix4 fresh(small);
    EXPECT_NE(fresh.data().view.get(), small.view.get());
    expectElements(fresh, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    // set returns the value passed in, unrounded; the element holds the float.
    EXPECT_EQ(m.set(0, 0.1), 0.1);
    EXPECT_EQ(m.get(0), static_cast<double>(0.1f));
}

TEST_F(Matrix4Test, AppendAndPrependOrder) {
    Matrix4 scale;
    scale.appendScale(2, 2, 2);
    Matrix4 t;
    t.appendTranslation(10, 0, 0);
    // Append applies the scale after the translation, so 10 becomes 20. Prepend below applies it
    // first, leaving the translation at 10.
    t.append(scale);
    EXPECT_EQ(t.get(12), 20);
    Matrix4 p;
    p.appendTranslation(10, 0, 0);
    p.prepend(scale);
    EXPECT_EQ(p.get(12), 10);
    // Appending a matrix to itself reads every input first: a scale by 2 squared.
    scale.append(scale);
    EXPECT_EQ(scale.get(0), 4);
}

TEST_F(Matrix4Test, RotationAndTransforms) {
    Matrix4 m;
    // The angle is in degrees, and a positive turn about z carries +x to +y.
    m.appendRotation(90, Vector4(0, 0, 1));
    Vector4 r = m.transformVector(Vector4(1, 0, 0));
    EXPECT_NEAR(r.x, 0, 1e-7);
    EXPECT_NEAR(r.y, 1, 1e-7);
    Matrix4 t;
    t.appendTranslation(1, 2, 3);
    Vector4 o = t.transformVector(Vector4(0, 0, 0));
    EXPECT_EQ(o.x, 1);
    EXPECT_EQ(o.z, 3);
    EXPECT_EQ(o.w, 1);
    Matrix4 d;
    d.set(3, 5);
    // Element 3 is added to x: 1 × 1 + 5 = 6.
    EXPECT_EQ(d.deltaTransformVector(Vector4(1, 0, 0)).x, 6);
    EXPECT_EQ(t.get_position().y, 2);
}

TEST_F(Matrix4Test, InvertRefusesNearSingular) {
    Matrix4 m;
    m.appendScale(1e-4, 1e-4, 1e-4);  // determinant 1e-12
    Matrix4 before = m.clone();
    // The determinant is small but not zero, so the refusal comes from a threshold. On false the
    // matrix must be left untouched, which the loop checks element by element.
    EXPECT_FALSE(m.invert());
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.get(i), before.get(i));
}

TEST_F(Matrix4Test, PointAt) {
    Matrix4 m;
    m.pointAt(Vector4(0, 0, 0));
    // With no target or up vector given, the result is a half turn about the y axis: x and z flip,
    // y stays.
    expectElements(m, {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1});
    // Looking straight down the up vector: up falls back to (1, 0, 0).
    Vector4 at(0, 0, 0);
    m.pointAt(Vector4(0, 5, 0), &at);
    EXPECT_EQ(m.get(1), 1);
    EXPECT_EQ(m.get(7), 5);
}

TEST_F(Matrix4Test, TransformVectorsWritesWholeTriplesThatFit) {
    Matrix4 m;
    m.appendTranslation(1, 1, 1);
    // Seven floats hold two whole triples and one leftover. The leftover output keeps its -1
    // marker, proving that no partial triple is written.
    Float32Array in(7), out(7);
    for (int i = 0; i < 7; ++i) {
        in.set(i, i);
        out.set(i, -1);
    }
    m.transformVectors(in, out);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out.get(i), i + 1);
    EXPECT_EQ(out.get(6), -1);
    Float32Array shortOut(4);
    m.transformVectors(in, shortOut);  // only the first triple fits
    EXPECT_EQ(shortOut.get(2), 3);
    EXPECT_EQ(shortOut.get(3), 0);
}

TEST_F(Matrix4Test, ErrorsGoThroughTheLog) {
    Matrix4 m;
    Vector4 v;
    EXPECT_EQ(thrownText([&] { m.copyRowFrom(4, v); }),
              "[plat.math._Matrix4.Matrix4_Impl_] ERROR: Row 4 out of bounds [0, ..., 3]");
    EXPECT_EQ(thrownText([&] { m.copyColumnTo(-1, v); }),
              "[plat.math._Matrix4.Matrix4_Impl_] ERROR: Column -1 out of bounds [0, ..., 3]");
    EXPECT_EQ(thrownText([&] { m.set(16, 1); }),
              "[plat.math._Matrix4.Matrix4_Impl_] ERROR: Index 16 out of bounds [0, ..., 15]");
    // This message comes without the class prefix of the index errors above, so the two kinds of
    // text are not interchangeable.
    EXPECT_EQ(thrownText([&] { m.copyFrom(nullptr); }), "Invalid .set call. either view, or array must be not-null.");

    // When the log does not throw, nothing changes and a read gives 0.
    utils::Log::throwErrors = false;
    ::testing::internal::CaptureStdout();
    Matrix4 before = m.clone();
    m.set(16, 1);
    // One index is valid and the other is not; element 0 must still keep its value, as the loop
    // below confirms.
    m.swap_(0, 99);
    m.copyRowFrom(4, Vector4(9, 9, 9, 9));
    EXPECT_EQ(m.get(-1), 0);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Index 16 out of bounds"), std::string::npos);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.get(i), before.get(i));
}

TEST_F(Matrix4Test, Create2DAndInterpolate) {
    Matrix4 m = Matrix4::fromMatrix3(Matrix3(1, 2, 3, 4, 5, 6));
    // The 2D terms a, b go to elements 0, 1, then c, d to 4, 5 and tx, ty to 12, 13; the rest
    // stays identity.
    expectElements(m, {1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 1, 0, 5, 6, 0, 1});
    Matrix4 id;
    Matrix4 half = Matrix4::interpolate(id, m, 0.5);
    EXPECT_EQ(half.get(12), 2.5);
    m.transpose();
    // Transposing exchanges elements 12 and 3, so the x translation 5 moves to 3 and the former 0
    // arrives in 12.
    EXPECT_EQ(m.get(3), 5);
    EXPECT_EQ(m.get(12), 0);
}

}  // namespace
}  // namespace plat::math
