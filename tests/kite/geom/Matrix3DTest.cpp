/*
 * Checks the 4x4 matrix mainly through its sixteen raw elements, which are stored column by column
 * with the translation at 12 to 14. Small helpers turn plain number lists into the runtime's
 * vectors and back, so expected values can be written as literals. Results that are exact in
 * doubles are compared exactly, while those that pass through sines, roots or divisions get a
 * tolerance. The later tests split a matrix into translation, rotation and scale and rebuild it,
 * which needs the same orientation style in both directions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "kite/geom/Matrix3D.h"

namespace {

using FloatData = std::vector<double>;
using kite::geom::FloatVector;
using kite::geom::Matrix3D;
using kite::geom::Orientation3D;
using kite::geom::Orientation3D_Impl_;
using kite::geom::Vector3D;

const FloatData kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Gives each element a different value, from + i, so a value that lands in the wrong slot is
// recognised by its number: with the default start, element 4 is 5.
FloatData seq(size_t n, double from = 1) {
    FloatData v(n);
    for (size_t i = 0; i < n; ++i) v[i] = from + static_cast<double>(i);
    return v;
}

// The contents come from the array in the third argument; the length 0 in the first does not cut
// them short.
rt::Ref<FloatVector> fv(const FloatData& d) {
    return rt::make<FloatVector>(0, false, rt::make<kite::_Vector::NativeArray<double>>(d));
}

// Returns a reference into the vector's own storage, so the vector has to outlive it. With a
// temporary matrix that means using it within the same statement.
const FloatData& items(const rt::Ref<FloatVector>& v) { return v->array_->items; }

void expectNear(const Matrix3D& m, const FloatData& want, double tol) {
    // The loop indexes by the wanted size, so a length mismatch must stop here. The assertion
    // leaves this helper only; the calling test goes on.
    ASSERT_EQ(items(m.rawData).size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(items(m.rawData)[i], want[i], tol) << "element " << i;
}

TEST(Matrix3DTest, ConstructionTakesExactlySixteenElements) {
    // One too few, one too many and none: each falls back to the identity instead of being padded
    // or cut.
    for (size_t n : {15u, 17u, 0u}) {
        FloatData v = seq(n);
        EXPECT_EQ(items(rt::make<Matrix3D>(fv(v).get())->rawData), kIdentity) << n;
    }
    EXPECT_EQ(items(rt::make<Matrix3D>()->rawData), kIdentity);
    FloatData v = seq(16);
    auto m = rt::make<Matrix3D>(fv(v).get());
    v[0] = 99;
    EXPECT_EQ(items(m->rawData), seq(16));

    // A replaced rawData of another length clones to the identity; identity() swaps the vector.
    m->rawData = fv(seq(5));
    EXPECT_EQ(items(m->clone()->rawData), kIdentity);
    auto old = m->rawData;
    m->identity();
    // References compare by object, not by contents. Code that kept the old vector still sees its
    // five elements.
    EXPECT_NE(old, m->rawData);
    EXPECT_EQ(items(old), seq(5));
}

TEST(Matrix3DTest, RotationMapsXOntoYAndAZeroAxisCollapses) {
    auto m = rt::make<Matrix3D>();
    // In doubles the cosine of 90 degrees is about 6e-17 rather than 0, hence the tolerances
    // below.
    m->appendRotation(90, Vector3D(0, 0, 1));
    Vector3D x = m->transformVector(Vector3D(1, 0, 0));
    EXPECT_NEAR(x.x, 0, 1e-15);
    EXPECT_NEAR(x.y, 1, 1e-15);
    EXPECT_NEAR(x.z, 0, 1e-15);

    // About a pivot: (2, 1) turns about (1, 1) onto (1, 2).
    auto p = rt::make<Matrix3D>();
    Vector3D pivot(1, 1, 0);
    // The axis has length 5 to show that its direction alone counts; without normalising, the
    // result would be scaled.
    p->appendRotation(90, Vector3D(0, 0, 5), &pivot);
    Vector3D r = p->transformVector(Vector3D(2, 1, 0));
    EXPECT_NEAR(r.x, 1, 1e-15);
    EXPECT_NEAR(r.y, 2, 1e-15);

    auto z = rt::make<Matrix3D>();
    Vector3D somewhere(3, 4, 5);
    // An axis without length has no direction. The expected result is zeros everywhere except the
    // corner element, and the pivot adds no translation.
    z->appendRotation(33, Vector3D(0, 0, 0), &somewhere);
    FloatData want(16, 0.0);
    want[15] = 1;
    EXPECT_EQ(items(z->rawData), want);

    // The axis-rotation helper agrees with appendRotation for a unit axis.
    auto h = Matrix3D::getAxisRotation_(0, 1, 0, 30);
    auto a = rt::make<Matrix3D>();
    a->appendRotation(30, Vector3D(0, 1, 0));
    expectNear(*h, items(a->rawData), 1e-15);
}

TEST(Matrix3DTest, AppendTranslationTouchesOnlyTheTranslation) {
    FloatData v = seq(16);
    auto m = rt::make<Matrix3D>(fv(v).get());
    // The elements 3, 7, 11 and 15 are 4, 8, 12 and 16 here, so a full matrix product would add
    // multiples of them to the rest. Exact equality shows that just three sums are made: 13 + 1,
    // 14 + 2 and 15 + 3.
    m->appendTranslation(1, 2, 3);
    FloatData want = seq(16);
    want[12] += 1, want[13] += 2, want[14] += 3;
    EXPECT_EQ(items(m->rawData), want);

    auto p = rt::make<Matrix3D>();
    p->appendScale(2, 2, 2);
    // A prepended step runs before the existing scale, so the shift of 1 is doubled to 2.
    p->prependTranslation(1, 0, 0);
    EXPECT_EQ(p->get_position().x, 2);
}

TEST(Matrix3DTest, ProductsAreOrderedAndMayAliasThemselves) {
    auto t = Matrix3D::createABCD(1, 0, 0, 1, 5, 0);
    auto s = Matrix3D::createABCD(2, 0, 0, 2, 0, 0);
    auto appended = t->clone();
    appended->append(*s);  // scale after translate
    EXPECT_EQ(appended->get_position().x, 10);
    auto prepended = t->clone();
    prepended->prepend(*s);  // scale before translate
    EXPECT_EQ(prepended->get_position().x, 5);
    auto self = Matrix3D::createABCD(2, 0, 0, 2, 1, 0);
    // The matrix maps x to 2x + 1, and applied twice that is 2(2x + 1) + 1 = 4x + 3. The operand
    // is also the target, so the product must not read elements it has already overwritten.
    self->append(*self);
    EXPECT_EQ(self->get_(0), 4);
    EXPECT_EQ(self->get_(12), 3);
}

TEST(Matrix3DTest, RowsAndColumnsOutsideZeroToThreeChangeNothing) {
    FloatData v = seq(16);
    auto m = rt::make<Matrix3D>(fv(v).get());
    Vector3D probe(7, 7, 7, 7);
    // One index just past each end of the valid range, tried on the four copy methods.
    for (int i : {4, -1}) {
        m->copyColumnFrom(i, probe);
        m->copyRowFrom(i, probe);
        Vector3D out(9, 9, 9, 9);
        m->copyColumnTo(i, out);
        m->copyRowTo(i, out);
        EXPECT_EQ(out.toString(), "Vector3D(9, 9, 9)");
    }
    EXPECT_EQ(items(m->rawData), seq(16));
    Vector3D out;
    // Row 1 gathers elements 1, 5, 9 and 13, four apart because storage runs down the columns;
    // their values are 2, 6, 10 and 14.
    m->copyRowTo(1, out);
    EXPECT_EQ(out.toString(), "Vector3D(2, 6, 10)");
    EXPECT_EQ(out.w, 14);
    m->copyColumnFrom(3, Vector3D(0, 0, 0, 1));
    EXPECT_EQ(m->get_position().toString(), "Vector3D(0, 0, 0)");
}

TEST(Matrix3DTest, TransformVectorsIgnoresATrailingPartialTriple) {
    auto m = Matrix3D::createABCD(2, 0, 0, 3, 10, 20);
    // Two full triples and one leftover number. (1, 1, 1) maps to (2 + 10, 3 + 20, 1) = (12, 23,
    // 1), and the seventh slot of the output keeps its -1.
    auto in = fv({1, 1, 1, 2, 2, 2, 5});
    auto out = fv(FloatData(7, -1.0));
    m->transformVectors(*in, *out);
    EXPECT_EQ(items(out), (FloatData{12, 23, 1, 14, 26, 2, -1}));
    // Each triple has to be read completely before its first result is written, or y would be
    // computed from the new x. The leftover 5 stays.
    m->transformVectors(*in, *in);  // in place
    EXPECT_EQ(items(in), (FloatData{12, 23, 1, 14, 26, 2, 5}));
}

TEST(Matrix3DTest, InvertRefusesNearSingularAndRoundTrips) {
    // The determinant is not zero, but it is small enough to be refused, and a refusal must leave
    // the elements as they were.
    auto tiny = Matrix3D::createABCD(1e-6, 0, 0, 1e-6, 0, 0);  // determinant 1e-12
    FloatData before = items(tiny->rawData);
    EXPECT_FALSE(tiny->invert());
    EXPECT_EQ(items(tiny->rawData), before);

    // The 0.5 in element 3 makes the bottom row differ from 0, 0, 0, 1, so the inverse has to
    // handle the whole 4x4 matrix and not just an affine one.
    FloatData v = {1, 2, 0, 0.5, 0, 1, 3, 0, 2, 0, 1, 0, 4, -1, 2, 1};
    auto m = rt::make<Matrix3D>(fv(v).get());
    m->appendScale(1, 1, 1);
    double det = m->get_determinant();
    // A check on the test's own input: with a determinant near zero, invert would refuse and the
    // round trip below would prove nothing.
    ASSERT_GT(std::abs(det), 1e-11);
    auto two = Matrix3D::createABCD(2, 0, 0, 1, 3, 4);
    EXPECT_EQ(two->get_determinant(), 2);
    for (auto& src : {m, two}) {
        auto inv = src->clone();
        EXPECT_TRUE(inv->invert());
        // Inverse followed by source must give the identity, up to rounding.
        inv->append(*src);
        expectNear(*inv, kIdentity, 1e-12);
    }
}

TEST(Matrix3DTest, RawDataCopiesStopAtSixteen) {
    auto m = rt::make<Matrix3D>();
    m->copyRawDataFrom(*fv(seq(20)));
    EXPECT_EQ(items(m->rawData), seq(16));
    auto n = rt::make<Matrix3D>();
    // Starting at index 1 of {1, 2, 3, 4} leaves three values for elements 0 to 2, and element 3
    // keeps the 0 of the identity.
    n->copyRawDataFrom(*fv(seq(4)), 1);  // a short source copies what it has
    EXPECT_EQ((FloatData(items(n->rawData).begin(), items(n->rawData).begin() + 4)), (FloatData{2, 3, 4, 0}));
    auto t = rt::make<Matrix3D>();
    // With the transpose flag, element 1 comes from source element 4, whose value is 5.
    t->copyRawDataFrom(*fv(seq(16)), 0, true);
    EXPECT_EQ(t->get_(1), 5);  // transposed in
    auto outV = fv({9});
    // The vector starts with one element; writing sixteen from index 2 stretches it to 18 and
    // leaves index 0 alone. Index 3 receives element 1 of the transposed copy, which is 2 again.
    t->copyRawDataTo(*outV, 2, true);
    const FloatData& out = items(outV);
    EXPECT_EQ(out.size(), 18u);
    EXPECT_EQ(out[0], 9);
    EXPECT_EQ(out[3], 2);  // transposed back out
    EXPECT_EQ(t->get_(1), 5);  // and this matrix unchanged
}

TEST(Matrix3DTest, StaticConstructorsAndPointAt) {
    EXPECT_EQ(items(Matrix3D::create2D(0, 0)->rawData), kIdentity);
    auto r = Matrix3D::create2D(0, 0, 2, 90);
    // The cosine is left as the tiny number that doubles give, not rounded to 0. Element 1 is
    // negative, so a positive angle here turns the opposite way from appendRotation about positive
    // z.
    EXPECT_EQ(r->get_(0), 2 * std::cos(std::numbers::pi / 2));
    EXPECT_NE(r->get_(0), 0);
    EXPECT_EQ(r->get_(1), -2);
    EXPECT_EQ(r->get_(4), 2);
    // The view has its bottom at 600 and its top at 0, so the point (800, 0) is the top right
    // corner and maps to (1, 1).
    auto o = Matrix3D::createOrtho(0, 800, 600, 0, 0, 1);
    Vector3D corner = o->transformVector(Vector3D(800, 0, 0));
    EXPECT_EQ(corner.x, 1);
    EXPECT_EQ(corner.y, 1);
    auto a = Matrix3D::createABCD(1, 0, 0, 1, 0, 0), b = Matrix3D::createABCD(3, 0, 0, 3, 10, 0);
    EXPECT_EQ(items(Matrix3D::interpolate(*a, *b, 0)->rawData), items(a->rawData));
    EXPECT_EQ(items(Matrix3D::interpolate(*a, *b, 1)->rawData), items(b->rawData));
    // The fraction is not clamped: at 2 the translation runs on past b to 0 + 2 * (10 - 0) = 20.
    EXPECT_EQ(Matrix3D::interpolate(*a, *b, 2)->get_(12), 20);

    auto p = rt::make<Matrix3D>();
    Vector3D pos(1, 2, 3);
    // The position and the second argument are the same point, so the difference between them has
    // no length. The expected values are finite numbers throughout, with the position in elements
    // 3, 7 and 11 while 12 to 14 stay 0.
    p->pointAt(pos, &pos);
    for (int i : {0, 4, 8, 2, 6, 10, 12, 13, 14}) EXPECT_EQ(p->get_(i), 0) << i;
    EXPECT_EQ(p->get_(3), 1);
    EXPECT_EQ(p->get_(7), 2);
    EXPECT_EQ(p->get_(11), 3);
    EXPECT_EQ(p->get_(1), 0);
    EXPECT_EQ(p->get_(5), -1);
}

TEST(Matrix3DDecompositionTest, IdentityDecomposesToNeutralParts) {
    auto m = rt::make<Matrix3D>();
    for (auto style : {Orientation3D::EULER_ANGLES, Orientation3D::AXIS_ANGLE, Orientation3D::QUATERNION}) {
        auto [t, r, s] = m->decompose(style);
        EXPECT_EQ(t.toString(), "Vector3D(0, 0, 0)");
        EXPECT_EQ(s.toString(), "Vector3D(1, 1, 1)");
        // The Euler y angle is asin(-m2) = asin(-0): a negative zero, which prints as one.
        EXPECT_EQ(r.toString(), style == Orientation3D::EULER_ANGLES ? "Vector3D(0, -0, 0)" : "Vector3D(0, 0, 0)");
        // The text form leaves out w, so it is checked apart: 1 for the neutral quaternion (0, 0,
        // 0, 1), and 0 for the other two styles.
        EXPECT_EQ(r.w, style == Orientation3D::QUATERNION ? 1 : 0);
    }
    // A style outside the enumeration does not throw; the rotation part just stays at zero.
    auto [t, r, s] = m->decompose(static_cast<Orientation3D>(5));
    EXPECT_EQ(r.w, 0);
    EXPECT_EQ(r.x, 0);
}

TEST(Matrix3DDecompositionTest, RecomposeOfDecomposeReproducesTheMatrix) {
    struct Case { double deg; Vector3D axis; Vector3D scale; } cases[] = {
        {30, {0, 0, 1}, {2, 3, 4}}, {-75, {1, 2, 3}, {0.5, 1, 2}}, {170, {1, -1, 0.2}, {1, 1, 1}},
        {0, {0, 1, 0}, {3, 1, 2}}, {120, {1, 1, 1}, {1, 2, 1}},
        // Each quaternion branch (the trace not positive, then the largest diagonal x, y or z) and the
        // Euler gimbal case (m2 = -1).
        {180, {1, 0.1, 0}, {1, 1, 1}}, {180, {0.1, 1, 0}, {2, 1, 1}}, {180, {0, 0.1, 1}, {1, 1, 3}},
        {90, {0, 1, 0}, {1, 1, 1}}};
    for (auto& c : cases) {
        auto m = rt::make<Matrix3D>();
        // Scale, then rotate, then translate is the order recompose builds. Uneven scaling after
        // the rotation would shear the axes, and three vectors cannot describe a shear.
        m->appendScale(c.scale.x, c.scale.y, c.scale.z);
        m->appendRotation(c.deg, c.axis);
        m->appendTranslation(5, -6, 7);
        for (auto style : {Orientation3D::EULER_ANGLES, Orientation3D::AXIS_ANGLE, Orientation3D::QUATERNION}) {
            auto parts = m->decompose(style);
            auto back = rt::make<Matrix3D>();
            // The style has to match the one used to decompose, because the same rotation vector
            // is read as three angles, as an axis with an angle, or as a quaternion depending on
            // it.
            EXPECT_TRUE(back->recompose({parts.begin(), parts.end()}, style));
            SCOPED_TRACE(testing::Message() << c.deg << " style " << static_cast<int>(style));
            expectNear(*back, items(m->rawData), 1e-12);
        }
    }
}

TEST(Matrix3DDecompositionTest, MirrorAndRefusals) {
    auto mirror = rt::make<Matrix3D>();
    // No rotation can produce a mirror image, so the sign has to survive in the scale, here on z.
    mirror->appendScale(1, 1, -2);
    EXPECT_EQ(mirror->decompose()[2].z, -2);

    auto m = rt::make<Matrix3D>();
    auto data = m->rawData;
    EXPECT_FALSE(m->recompose({Vector3D(), Vector3D()}));
    // A zero in any scale component would flatten the matrix; here it is y that causes the
    // refusal, after a call with too few parts.
    EXPECT_FALSE(m->recompose({Vector3D(), Vector3D(), Vector3D(1, 0, 1)}));
    EXPECT_EQ(m->rawData, data);
    EXPECT_TRUE(m->recompose({Vector3D(1, 2, 3), Vector3D(), Vector3D(1, 1, 1)}));
    // Success installs a new vector, while both refusals above kept the old one.
    EXPECT_NE(m->rawData, data);
    EXPECT_EQ(m->get_position().toString(), "Vector3D(1, 2, 3)");

    EXPECT_EQ(Orientation3D_Impl_::fromString(rt::String("axisAngle")), Orientation3D::AXIS_ANGLE);
    EXPECT_EQ(Orientation3D_Impl_::fromString(rt::String("quaternion")), Orientation3D::QUATERNION);
    // Names match by exact case, and a null string gives no value rather than a default.
    EXPECT_FALSE(Orientation3D_Impl_::fromString(rt::String("AxisAngle")).has_value());
    EXPECT_FALSE(Orientation3D_Impl_::fromString(rt::String()).has_value());
    EXPECT_EQ(Orientation3D_Impl_::toString(1), "eulerAngles");
    EXPECT_TRUE(Orientation3D_Impl_::toString(3).isNull());
}

}  // namespace
