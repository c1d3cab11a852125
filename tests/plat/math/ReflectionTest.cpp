/*
 * Drives the math types purely by name, as dynamic code does: instances are made from a class
 * name, and fields and methods are found by string. Vectors, matrices and rectangles are boxed
 * objects whose changes are seen through the same handle. The 4×4 matrix and the packed colours
 * have no box of their own; their functions are called on a class and take the array or the colour
 * as first argument.
 */
#include <gtest/gtest.h>

#include "plat/Classes.h"
#include "runtime/Convert.h"
#include "plat/math/Matrix4.h"
#include "plat/math/Rectangle.h"
#include "plat/math/Vector4.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"
#include "runtime/Thrown.h"
#include "runtime/Type.h"

namespace plat::math {
namespace {

// Classes are registered before each test and the registry is emptied afterwards, so no test
// depends on what another left registered.
struct MathReflectionTest : ::testing::Test {
    void SetUp() override { plat::registerClasses(); }
    void TearDown() override { rt::Registry::reset(); }
    static rt::Dynamic create(std::string_view name, std::initializer_list<rt::Dynamic> a) {
        // The arguments are passed as pointer and length into the initializer list, whose array
        // lives until the end of the caller's full expression.
        return rt::Dynamic(rt::Type::createInstance(name, rt::Args(a.begin(), a.size())));
    }
    static rt::Dynamic call(const rt::Dynamic& target, std::string_view name, std::initializer_list<rt::Dynamic> a) {
        // callMethod is not given the target, so the value returned by the field lookup has to
        // carry it already.
        return rt::Reflect::callMethod(rt::Reflect::field(target, name), rt::Args(a.begin(), a.size()));
    }
};

TEST_F(MathReflectionTest, ValuesByName) {
    rt::Dynamic v = create("plat.math.Vector4", {rt::Dynamic(1), rt::Dynamic(2.5), rt::Dynamic(-3)});
    EXPECT_EQ(v.toString().view(), "Vector4(1, 2.5, -3)");
    EXPECT_EQ(rt::Reflect::field(v, "y").toNumber(), 2.5);
    rt::Reflect::setField(v, "x", rt::Dynamic(3));
    rt::Reflect::setField(v, "y", rt::Dynamic(4));
    rt::Reflect::setField(v, "z", rt::Dynamic(0));
    EXPECT_EQ(call(v, "normalize", {}).toNumber(), 5);

    rt::Dynamic m = create("plat.math.Matrix3", {});
    EXPECT_EQ(m.toString().view(), "matrix(1, 0, 0, 1, 0, 0)");

    // A result argument is written in the caller's box.
    rt::Dynamic r = create("plat.math.Rectangle", {rt::Dynamic(0), rt::Dynamic(0), rt::Dynamic(10), rt::Dynamic(10)});
    rt::Dynamic o = create("plat.math.Rectangle", {rt::Dynamic(5), rt::Dynamic(5), rt::Dynamic(10), rt::Dynamic(10)});
    // r is both receiver and result. The overlap of 0–10 and 5–15 is 5–10, so x becomes 5 and the
    // right edge stays 10.
    call(r, "intersection", {o, r});
    EXPECT_EQ(rt::Reflect::field(r, "x").toNumber(), 5);
    EXPECT_EQ(rt::Reflect::field(r, "right").toNumber(), 10);
    rt::Dynamic tl = rt::Reflect::field(r, "topLeft");
    ASSERT_TRUE(rt::unboxOrNull<Vector2>(tl));
    EXPECT_EQ(rt::unboxOrNull<Vector2>(tl)->x, 5);
}

TEST_F(MathReflectionTest, Matrix4ThroughItsImplementationClass) {
    const rt::ClassInfo* impl = rt::Type::resolveClass("plat.math._Matrix4.Matrix4_Impl_");
    ASSERT_NE(impl, nullptr);
    // The class itself is wrapped as a dynamic value so that its functions can be looked up like
    // fields.
    rt::Dynamic cls(const_cast<rt::ClassInfo*>(impl));
    rt::Dynamic arr = rt::Reflect::callMethod(rt::Reflect::field(cls, "_new"), {});
    call(cls, "appendTranslation", {arr, rt::Dynamic(1), rt::Dynamic(2), rt::Dynamic(3)});
    ASSERT_TRUE(arr.as<utils::ArrayBufferView>());
    // Wrapping the returned view again shows that the translation went into arr itself: element 13
    // is the y translation.
    EXPECT_EQ(utils::Float32Array(arr.as<utils::ArrayBufferView>()).get(13), 2);
    // A 16-element view of another kind is no matrix: a fresh identity comes back.
    rt::Dynamic bytes(utils::UInt8Array(16).view);
    rt::Dynamic fresh = call(cls, "_new", {bytes});
    EXPECT_NE(fresh.asObject(), bytes.asObject());
    // Element 15 is 1 in the identity, whereas an adopted byte array would have to give its own
    // content.
    EXPECT_EQ(call(cls, "get", {fresh, rt::Dynamic(15)}).toNumber(), 1);
    EXPECT_THROW(call(cls, "get", {arr, rt::Dynamic(16)}), rt::Thrown);

    const rt::ClassInfo* rgba = rt::Type::resolveClass("plat.math.RGBA");
    ASSERT_NE(rgba, nullptr);
    rt::Dynamic c(const_cast<rt::ClassInfo*>(rgba));
    rt::Dynamic v = call(c, "create", {rt::Dynamic(255), rt::Dynamic(128), rt::Dynamic(64), rt::Dynamic(128)});
    rt::Dynamic p = call(c, "multiplyAlpha", {v});
    // The result is read from the returned p, as the colour travels as a number: 128 × 128 / 255
    // rounds down to 64.
    EXPECT_EQ(call(c, "get_g", {p}).toInt(), 64);
}

}  // namespace
}  // namespace plat::math
