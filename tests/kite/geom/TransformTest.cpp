/*
 * Checks how a transform object passes matrix and colour changes on to the display object that
 * owns them. The matrix itself lives in the host, along with the rotation and scale derived from
 * it; the transform adds a mode, 2D or 3D, which decides which getter returns a value. A setter
 * compares first, stores what differs and then notifies the host. A fake host records those
 * notifications in order, so the tests can also prove that an unchanged value causes none.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "kite/geom/Matrix3D.h"
#include "kite/geom/Transform.h"
#include "kite/geom/TransformHost.h"

namespace {

using kite::geom::ColorTransform;
using kite::geom::Matrix;
using kite::geom::Matrix3D;
using kite::geom::Transform;

// Records what Transform asks of its display object.
struct RecordingHost : kite::geom::TransformHost {
    // Tests compare the whole list, so a missing, repeated or reordered notification fails them.
    std::vector<std::string> calls;
    // Differs from the identity so that a concatenated matrix read back can be recognised as
    // coming from the host.
    Matrix world{2, 0, 0, 2, 7, 7};
    double alpha = 1;

    void setTransformDirty_() override { calls.push_back("transformDirty"); }
    void setParentRenderDirty_() override { calls.push_back("parentRenderDirty"); }
    const Matrix& getWorldTransform_() override {
        calls.push_back("world");
        return world;
    }
    double set_alpha(double v) override {
        // Limits alpha to 0 to 1, so what the host keeps can differ from the multiplier it was
        // given.
        alpha = v < 0 ? 0 : v > 1 ? 1 : v;
        calls.push_back("alpha");
        return alpha;
    }
};

struct TransformTest : testing::Test {
    // Declared before t on purpose: members are built in this order and destroyed in reverse, so
    // the address given to the transform stays valid for its whole life.
    RecordingHost host;
    rt::Ref<Transform> t = rt::make<Transform>(&host);
};

TEST_F(TransformTest, RotationAndScaleDerivation) {
    // The angles fit atan2(d, c) less 90 degrees, so a negative a does not turn the object. With b
    // at 0 the scale is a itself, sign included (-2); with b at 0.0001 it is the length of (a, b),
    // which is positive.
    struct Case { Matrix m; double rotation, scaleX, scaleY; } cases[] = {
        {{1, 0, 0, 1}, 0, 1, 1},
        {{0, 1, -1, 0}, 90, 1, 1},
        {{-1, 0, 0, -1}, -180, -1, -1},
        {{-2, 0, 0, 1}, 0, -2, 1},
        {{-2, 0.0001, 0, 1}, 0, std::sqrt(4 + 0.0001 * 0.0001), 1},
    };
    for (auto& c : cases) {
        RecordingHost h;
        h.transform_ = Matrix(9, 9, 9, 9);  // differs from every case, so each one applies
        auto tr = rt::make<Transform>(&h);
        tr->set_matrix(&c.m);
        SCOPED_TRACE(c.m.toString().str());
        EXPECT_EQ(h.rotation_, c.rotation);
        EXPECT_EQ(h.scaleX_, c.scaleX);
        EXPECT_EQ(h.scaleY_, c.scaleY);
        EXPECT_TRUE(h.transform_.equals(&c.m));
        EXPECT_EQ(h.calls, (std::vector<std::string>{"transformDirty"}));
    }
    RecordingHost h;
    h.transform_ = Matrix(9);
    auto tr = rt::make<Transform>(&h);
    Matrix quarter(0, 1, -1, 0);
    tr->set_matrix(&quarter);
    // The sine and cosine are expected to come from the derived angle in degrees, hence the exact
    // comparison, even though this cosine is a tiny number and not 0.
    EXPECT_EQ(h.rotationSine_, std::sin(90 * std::numbers::pi / 180));
    EXPECT_EQ(h.rotationCosine_, std::cos(90 * std::numbers::pi / 180));
}

TEST_F(TransformTest, AnEqualMatrixMarksNothingButSetsTwoDMode) {
    auto m3 = rt::make<Matrix3D>();
    t->set_matrix3D(m3);
    // Entering 3D mode may notify the host; clearing the list leaves the later assignment as the
    // one under test.
    host.calls.clear();
    EXPECT_FALSE(t->get_matrix().has_value());
    Matrix same = host.transform_;
    t->set_matrix(&same);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_TRUE(t->get_matrix().has_value());
    EXPECT_FALSE(t->get_matrix3D());
    // A null matrix leaves 2D mode but keeps the object's matrix.
    EXPECT_EQ(t->set_matrix(nullptr), nullptr);
    EXPECT_FALSE(t->get_matrix().has_value());
    EXPECT_FALSE(t->get_concatenatedMatrix().has_value());
}

TEST_F(TransformTest, Matrix3DModeKeepsTheTwoDPart) {
    // Elements 0, 1, 4, 5, 12 and 13 supply a, b, c, d, tx and ty. The nines mark what a 2D matrix
    // cannot hold; on reading back they are replaced by the identity's values.
    auto m3 = rt::make<Matrix3D>(std::array<double, 16>{2, 3, 9, 9, 4, 5, 9, 9, 9, 9, 9, 9, 6, 7, 9, 9});
    EXPECT_EQ(t->set_matrix3D(m3), m3);
    EXPECT_FALSE(t->get_matrix().has_value());
    EXPECT_FALSE(t->get_concatenatedMatrix().has_value());
    auto back = t->get_matrix3D();
    ASSERT_TRUE(back);
    // The getter builds a matrix from the stored 2D part, so the caller does not get back the
    // object that was assigned.
    EXPECT_NE(back, m3);
    EXPECT_EQ(back->rawData->array_->items, (std::vector<double>{2, 3, 0, 0, 4, 5, 0, 0, 0, 0, 1, 0, 6, 7, 0, 1}));
    Matrix want(2, 3, 4, 5, 6, 7);
    EXPECT_TRUE(host.transform_.equals(&want));
    t->set_matrix3D(nullptr);
    EXPECT_FALSE(t->get_matrix3D());
}

TEST_F(TransformTest, ReadsAreCopies) {
    auto m = t->get_matrix();
    ASSERT_TRUE(m.has_value());
    // The matrix came out by value; to move the object the caller has to assign it back.
    m->tx = 50;
    EXPECT_EQ(host.transform_.tx, 0);
    auto world = t->get_concatenatedMatrix();
    ASSERT_TRUE(world.has_value());
    EXPECT_EQ(world->tx, 7);
    ColorTransform c = t->get_colorTransform();
    c.redOffset = 10;
    EXPECT_NE(c.redOffset, t->colorTransform_.redOffset);
    EXPECT_EQ(t->pixelBounds.toString(), "(x=0, y=0, width=0, height=0)");
}

TEST_F(TransformTest, ColorTransformAssignment) {
    ColorTransform same;
    // The setter returns the stored colour transform, not the argument, even when nothing changed.
    EXPECT_EQ(&t->set_colorTransform(&same), &t->colorTransform_);
    EXPECT_TRUE(host.calls.empty());

    // An alpha multiplier of 2 is kept in the colour transform, while the host limits its own
    // alpha to 1.
    ColorTransform bright(1, 1, 1, 2);
    t->set_colorTransform(&bright);
    EXPECT_EQ(host.alpha, 1);
    EXPECT_EQ(t->colorTransform_.alphaMultiplier, 2);
    EXPECT_TRUE(host.renderDirty_);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"alpha", "parentRenderDirty"}));

    host.calls.clear();
    ColorTransform half(1, 1, 1, 0.5);
    t->set_colorTransform(&half);
    EXPECT_EQ(host.alpha, 0.5);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"alpha"}));  // already render-dirty

    host.calls.clear();
    // Null is ignored rather than treated as a reset, so the multiplier of 0.5 remains.
    EXPECT_EQ(&t->set_colorTransform(nullptr), &t->colorTransform_);
    EXPECT_EQ(t->colorTransform_.alphaMultiplier, 0.5);
    EXPECT_TRUE(host.calls.empty());
}

TEST(TransformWithoutHostTest, ReadsNullAndWritesNothing) {
    // Without a host there is nowhere to store a matrix, so the setters must return quietly and
    // the getters give nothing.
    auto t = rt::make<Transform>(nullptr);
    EXPECT_FALSE(t->get_matrix().has_value());
    EXPECT_FALSE(t->get_concatenatedMatrix().has_value());
    Matrix m(2);
    t->set_matrix(&m);
    t->set_matrix3D(rt::make<Matrix3D>());
    EXPECT_FALSE(t->get_matrix3D());
    // There is no state to compare here; the test passes if the call returns without touching the
    // null host.
    t->setTransform_(1, 2, 3, 4, 5, 6);
}

}  // namespace
