/*
 * Drives the geometry classes purely by name, the way dynamic code reaches them, and checks that
 * constructors, fields, methods and errors come out the same as through typed calls. The fixture
 * fills the class registry before each test and resets it afterwards, since lookups by name depend
 * on that shared state. Objects are created from a class name, then members are read as fields and
 * invoked with boxed arguments. Much of the checking is about identity: which results are copies,
 * and which are the very object that was passed in or is still held inside.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kite/Classes.h"
#include "kite/geom/ColorTransform.h"
#include "kite/geom/Matrix.h"
#include "kite/geom/Point.h"
#include "kite/geom/Rectangle.h"
#include "kite/geom/Vector3D.h"
#include "runtime/Convert.h"
#include "kite/errors/TypeError.h"
#include "kite/_Vector/FloatVector.h"
#include "kite/_Vector/ObjectVector.h"
#include "kite/geom/Matrix3D.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"
#include "runtime/Thrown.h"
#include "runtime/Type.h"

namespace {

using rt::Dynamic;
using rt::Reflect::field;
using namespace kite::geom;

struct GeomReflectionTest : testing::Test {
    void SetUp() override { kite::registerClasses(); }
    void TearDown() override { rt::Registry::reset(); }

    static Dynamic make(std::string_view cls, std::vector<Dynamic> args = {}) {
        return Dynamic(rt::Type::createInstance(cls, args));
    }
    // Reads the method as a field of o and then invokes that value. The receiver is not passed
    // again, so the value read from the field has to remember o itself.
    static Dynamic call(const Dynamic& o, std::string_view name, std::vector<Dynamic> args = {}) {
        return rt::Reflect::callMethod(field(o, name), args);
    }
};

TEST_F(GeomReflectionTest, ConstructorsByNameUseTheDefaults) {
    Dynamic p = make("kite.geom.Point", {3.0});
    EXPECT_EQ(p.toString(), "(x=3, y=0)");
    // A null in an argument slot means "use the default", not zero: a becomes 1 here while b takes
    // the given 2.
    EXPECT_EQ(make("kite.geom.Matrix", {Dynamic(), 2.0}).toString(), "matrix(1, 2, 0, 1, 0, 0)");
    EXPECT_EQ(make("kite.geom.ColorTransform", {Dynamic(), Dynamic(), 0.5}).toString(),
              "(redMultiplier=1, greenMultiplier=1, blueMultiplier=0.5, alphaMultiplier=1, "
              "redOffset=0, greenOffset=0, blueOffset=0, alphaOffset=0)");
    EXPECT_EQ(make("kite.geom.Rectangle", {1.0, 2.0}).toString(), "(x=1, y=2, width=0, height=0)");
    // The text form leaves out w, so the fourth argument 4 is accepted but does not show.
    EXPECT_EQ(make("kite.geom.Vector3D", {1.0, 2.0, 3.0, 4.0}).toString(), "Vector3D(1, 2, 3)");
    EXPECT_EQ(rt::Type::getClass(p)->name, "kite.geom.Point");
    // The comparison is by position, so it fixes the order of the names (w, x, y, z) as well as
    // the set, and no computed property may appear among them.
    std::vector<rt::String> names = rt::Reflect::fields(make("kite.geom.Vector3D"));
    EXPECT_EQ(names, (std::vector<rt::String>{rt::String("w"), rt::String("x"), rt::String("y"), rt::String("z")}));
}

TEST_F(GeomReflectionTest, ValuesTravelAsBoxedCopies) {
    Dynamic r = make("kite.geom.Rectangle", {0.0, 0.0, 10.0, 10.0});
    Dynamic tl = field(r, "topLeft");
    rt::Reflect::setField(tl, rt::String("x"), 5.0);
    EXPECT_EQ(field(r, "x").toNumber(), 0);  // the read was a copy
    // Moving the left edge keeps the right edge at 10, so the width shrinks to 10 - 4 = 6.
    rt::Reflect::setField(r, rt::String("left"), 4.0);
    EXPECT_EQ(r.toString(), "(x=4, y=0, width=6, height=10)");
    // The union spans x from 4 to 21 and y from 0 to 10, giving width 17 and height 10.
    Dynamic u = call(r, "union", {make("kite.geom.Rectangle", {20.0, 0.0, 1.0, 1.0})});
    EXPECT_EQ(u.toString(), "(x=4, y=0, width=17, height=10)");
    EXPECT_TRUE(call(r, "equals", {r}).toBool());
    EXPECT_FALSE(call(r, "equals", {Dynamic()}).toBool());

    Dynamic m = make("kite.geom.Matrix", {2.0, 0.0, 0.0, 4.0, 10.0, 20.0});
    EXPECT_EQ(call(m, "invert").asObject(), m.asObject());  // the same matrix
    Dynamic p = make("kite.geom.Point", {1.0, 1.0});
    // Only a is given as 2 and the rest default to the identity, so (1, 1) becomes (2, 1).
    call(make("kite.geom.Matrix", {2.0}), "__transformPoint", {p});
    EXPECT_EQ(p.toString(), "(x=2, y=1)");  // written into the argument

    // A static method is a field of the class object itself. The registry hands out a const
    // pointer, and the cast is needed to box it.
    Dynamic dist = rt::Reflect::field(Dynamic(const_cast<rt::ClassInfo*>(rt::Registry::findClass("kite.geom.Point"))),
                                      "distance");
    std::vector<Dynamic> args = {make("kite.geom.Point"), make("kite.geom.Point", {3.0, 4.0})};
    EXPECT_EQ(rt::Reflect::callMethod(dist, args).toNumber(), 5);
}

TEST_F(GeomReflectionTest, Matrix3DExchangesTypedVectorsByName) {
    Dynamic m = make("kite.geom.Matrix3D");
    auto src = rt::make<kite::_Vector::FloatVector>();
    for (int i = 1; i <= 20; ++i) src->push(i);
    call(m, "copyRawDataFrom", {Dynamic(src)});
    auto raw = field(m, "rawData").as<kite::_Vector::FloatVector>();
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->get_length(), 16);
    EXPECT_EQ(raw->get(15), 16);

    auto out = rt::make<kite::_Vector::FloatVector>();
    // Writing sixteen values from index 1 into an empty vector has to grow it to 1 + 16 = 17
    // elements.
    call(m, "copyRawDataTo", {Dynamic(out), 1});
    EXPECT_EQ(out->get_length(), 17);
    EXPECT_EQ(out->get(1), 1);

    call(m, "identity");
    auto pts = rt::make<kite::_Vector::FloatVector>();
    for (double v : {1.0, 2.0, 3.0}) pts->push(v);
    call(m, "appendTranslation", {10.0, 0.0, 0.0});
    // The same vector is both input and output, so the triple (1, 2, 3) is overwritten by its own
    // result and x reads 1 + 10 = 11.
    call(m, "transformVectors", {Dynamic(pts), Dynamic(pts)});
    EXPECT_EQ(pts->get(0), 11);

    // decompose gives an object vector of three boxed Vector3D; recompose takes one back.
    Dynamic parts = call(m, "decompose", {Dynamic()});
    // vec is a plain pointer into the object that parts holds, so parts must stay alive for as
    // long as vec is used.
    auto* vec = dynamic_cast<kite::_Vector::ObjectVector*>(parts.asObject());
    ASSERT_NE(vec, nullptr);
    ASSERT_EQ(vec->get_length(), 3);
    EXPECT_EQ(vec->get(0).toString(), "Vector3D(10, 0, 0)");
    // The vector hands out its stored box rather than a copy. Writing y here changes the
    // translation part that recompose reads, which then lands in element 13.
    rt::Reflect::setField(vec->get(0), rt::String("y"), 5.0);
    EXPECT_TRUE(call(m, "recompose", {parts}).toBool());
    EXPECT_EQ(field(m, "rawData").as<kite::_Vector::FloatVector>()->get(13), 5);
    // Keeps the current vector so that its identity can be compared after two refused calls, one
    // with null and one with two parts instead of three. A refusal must not even swap in an equal
    // vector.
    Dynamic before = field(m, "rawData");
    EXPECT_FALSE(call(m, "recompose", {Dynamic()}).toBool());
    vec->pop();
    EXPECT_FALSE(call(m, "recompose", {parts}).toBool());
    EXPECT_EQ(field(m, "rawData").asObject(), before.asObject());

    // toArray by name gives the matrix's one array.
    Dynamic mat = make("kite.geom.Matrix", {1.0, 2.0, 3.0, 4.0, 5.0, 6.0});
    EXPECT_EQ(call(mat, "toArray").asObject(), call(mat, "toArray", {true}).asObject());
}

TEST_F(GeomReflectionTest, NullOrForeignArgumentsThrowTypeError) {
    Dynamic p = make("kite.geom.Point");
    // The three kinds of wrong argument: null, a plain number, and an object of another registered
    // class.
    for (Dynamic bad : {Dynamic(), Dynamic(3.0), make("kite.geom.Matrix")}) {
        try {
            call(p, "add", {bad});
            FAIL() << bad.toString().view();
        } catch (const rt::Thrown& t) {
            auto* e = dynamic_cast<kite::errors::TypeError*>(t.value().asObject());
            ASSERT_NE(e, nullptr) << t.what();
            // Compares just the shared start of the message, so the exact error number may differ
            // between the three bad values.
            EXPECT_TRUE(std::string_view(e->message.view()).starts_with("Error #10")) << t.what();
        }
    }
    Dynamic m3 = make("kite.geom.Matrix3D");
    EXPECT_THROW(call(m3, "append", {Dynamic()}), rt::Thrown);
    EXPECT_THROW(call(m3, "copyRawDataFrom", {Dynamic()}), rt::Thrown);
    EXPECT_THROW(call(m3, "transformVectors", {Dynamic(), Dynamic()}), rt::Thrown);
    // Column 0 is a valid index, so it is the null output vector that causes the throw.
    EXPECT_THROW(call(make("kite.geom.Matrix"), "copyColumnTo", {0, Dynamic()}), rt::Thrown);
}

TEST_F(GeomReflectionTest, Matrix3DByName) {
    Dynamic m = make("kite.geom.Matrix3D");
    call(m, "appendTranslation", {1.0, 2.0, 3.0});
    EXPECT_EQ(field(m, "position").toString(), "Vector3D(1, 2, 3)");
    Dynamic out = make("kite.geom.Vector3D");
    // Column 3 holds the translation, with the 1 from the matrix corner ending up in w.
    call(m, "copyColumnTo", {3, out});
    EXPECT_EQ(out.toString(), "Vector3D(1, 2, 3)");
    EXPECT_EQ(field(out, "w").toNumber(), 1);
    EXPECT_EQ(field(m, "determinant").toNumber(), 1);
}

}  // namespace
