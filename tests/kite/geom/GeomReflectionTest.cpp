#include <gtest/gtest.h>

#include <vector>

#include "kite/Classes.h"
#include "kite/geom/Boxed.h"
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
    static Dynamic call(const Dynamic& o, std::string_view name, std::vector<Dynamic> args = {}) {
        return rt::Reflect::callMethod(field(o, name), args);
    }
};

TEST_F(GeomReflectionTest, ConstructorsByNameUseTheDefaults) {
    Dynamic p = make("kite.geom.Point", {3.0});
    EXPECT_EQ(p.toString(), "(x=3, y=0)");
    EXPECT_EQ(make("kite.geom.Matrix", {Dynamic(), 2.0}).toString(), "matrix(1, 2, 0, 1, 0, 0)");
    EXPECT_EQ(make("kite.geom.ColorTransform", {Dynamic(), Dynamic(), 0.5}).toString(),
              "(redMultiplier=1, greenMultiplier=1, blueMultiplier=0.5, alphaMultiplier=1, "
              "redOffset=0, greenOffset=0, blueOffset=0, alphaOffset=0)");
    EXPECT_EQ(make("kite.geom.Rectangle", {1.0, 2.0}).toString(), "(x=1, y=2, width=0, height=0)");
    EXPECT_EQ(make("kite.geom.Vector3D", {1.0, 2.0, 3.0, 4.0}).toString(), "Vector3D(1, 2, 3)");
    EXPECT_EQ(rt::Type::getClass(p)->name, "kite.geom.Point");
    std::vector<rt::String> names = rt::Reflect::fields(make("kite.geom.Vector3D"));
    EXPECT_EQ(names, (std::vector<rt::String>{rt::String("w"), rt::String("x"), rt::String("y"), rt::String("z")}));
}

TEST_F(GeomReflectionTest, ValuesTravelAsBoxedCopies) {
    Dynamic r = make("kite.geom.Rectangle", {0.0, 0.0, 10.0, 10.0});
    Dynamic tl = field(r, "topLeft");
    rt::Reflect::setField(tl, rt::String("x"), 5.0);
    EXPECT_EQ(field(r, "x").toNumber(), 0);  // the read was a copy
    rt::Reflect::setField(r, rt::String("left"), 4.0);
    EXPECT_EQ(r.toString(), "(x=4, y=0, width=6, height=10)");
    Dynamic u = call(r, "union", {make("kite.geom.Rectangle", {20.0, 0.0, 1.0, 1.0})});
    EXPECT_EQ(u.toString(), "(x=4, y=0, width=17, height=10)");
    EXPECT_TRUE(call(r, "equals", {r}).toBool());
    EXPECT_FALSE(call(r, "equals", {Dynamic()}).toBool());

    Dynamic m = make("kite.geom.Matrix", {2.0, 0.0, 0.0, 4.0, 10.0, 20.0});
    EXPECT_EQ(call(m, "invert").asObject(), m.asObject());  // the same matrix
    Dynamic p = make("kite.geom.Point", {1.0, 1.0});
    call(make("kite.geom.Matrix", {2.0}), "transformPoint_", {p});
    EXPECT_EQ(p.toString(), "(x=2, y=1)");  // written into the argument

    Dynamic dist = rt::Reflect::field(Dynamic(const_cast<rt::ClassInfo*>(rt::Registry::findClass("kite.geom.Point"))),
                                      "distance");
    std::vector<Dynamic> args = {make("kite.geom.Point"), make("kite.geom.Point", {3.0, 4.0})};
    EXPECT_EQ(rt::Reflect::callMethod(dist, args).toNumber(), 5);
}

TEST_F(GeomReflectionTest, NullOrForeignArgumentsThrowTypeError) {
    Dynamic p = make("kite.geom.Point");
    for (Dynamic bad : {Dynamic(), Dynamic(3.0), make("kite.geom.Matrix")}) {
        try {
            call(p, "add", {bad});
            FAIL() << bad.toString().view();
        } catch (const rt::Thrown& t) {
            EXPECT_TRUE(std::string_view(t.what()).starts_with("TypeError: Error #10")) << t.what();
        }
    }
    Dynamic m3 = make("kite.geom.Matrix3D");
    EXPECT_THROW(call(m3, "append", {Dynamic()}), rt::Thrown);
    EXPECT_THROW(call(make("kite.geom.Matrix"), "copyColumnTo", {0, Dynamic()}), rt::Thrown);
}

TEST_F(GeomReflectionTest, Matrix3DByName) {
    Dynamic m = make("kite.geom.Matrix3D");
    call(m, "appendTranslation", {1.0, 2.0, 3.0});
    EXPECT_EQ(field(m, "position").toString(), "Vector3D(1, 2, 3)");
    Dynamic out = make("kite.geom.Vector3D");
    call(m, "copyColumnTo", {3, out});
    EXPECT_EQ(out.toString(), "Vector3D(1, 2, 3)");
    EXPECT_EQ(field(out, "w").toNumber(), 1);
    EXPECT_EQ(field(m, "determinant").toNumber(), 1);
}

}  // namespace
