/*
 * Tests the run-time class registry: C++ types are described to it with ClassBuilder, then
 * created, read, written and called through names and Dynamic values. The fixture registers two
 * classes before each test and resets the registry afterwards, so additions do not reach the next
 * test. Type resolves names and creates instances, while Reflect works on the members of an
 * instance, a class value or an anonymous object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/Anon.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Reflect.h"
#include "runtime/Type.h"

namespace {

using rt::Dynamic;
using rt::String;

struct Shape : rt::Object {
    Shape(double w, String label) : width(w), label(std::move(label)) {}
    double width;
    String label;
    int scaled = 0;
    int get_area() const { return static_cast<int>(width * width); }
    // Puts the value straight into width, which makes a call of the setter visible: after area is
    // set to 5, width is 5 and area reads as 25.
    void set_area(int a) { width = a; }
    int scale(int by) { return scaled = static_cast<int>(width) * by; }
    double half() const { return width / 2; }
    static int twice(int v) { return 2 * v; }
};

struct Sprite : Shape {
    Sprite() : Shape(1, String("sprite")) {}
};

struct RegistryTest : testing::Test {
    void SetUp() override {
        // The registered name need not match the C++ type: Shape is known as a.b.C, and its text
        // form below uses only the last part, C.
        rt::ClassBuilder<Shape>("a.b.C")
            .constructor<double, String>()
            .field("width", &Shape::width)
            .field("label", &Shape::label)
            .property("area", &Shape::get_area, &Shape::set_area)
            .method("scale", &Shape::scale)
            .method("half", &Shape::half)
            .staticMethod("twice", &Shape::twice);
        // Takes Shape's class as the parent, so Shape has to be registered before this line.
        // dynamicFields() is what lets instances accept undeclared names.
        rt::ClassBuilder<Sprite>("a.b.Sprite", rt::Registry::classOf<Shape>()).constructor<>().dynamicFields();
    }
    void TearDown() override { rt::Registry::reset(); }
};

TEST_F(RegistryTest, CreatesByNameWithDynamicArguments) {
    // The int 3 is converted to the double that the registered constructor asks for.
    Dynamic args[] = {Dynamic(3), Dynamic("box")};
    rt::Ref<rt::Object> o = rt::Type::createInstance("a.b.C", args);
    auto shape = rt::cast<Shape>(o);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->width, 3.0);
    EXPECT_EQ(shape->label, String("box"));
    EXPECT_EQ(rt::Type::getClassName(rt::Type::getClass(Dynamic(o))), String("a.b.C"));
    EXPECT_EQ(o->toString(), String("[object C]"));
    // Missing arguments convert from null.
    auto bare = rt::cast<Shape>(rt::Type::createInstance("a.b.C"));
    EXPECT_EQ(bare->width, 0.0);
    EXPECT_TRUE(bare->label.isNull());
    // An unknown class name gives an empty reference and does not throw.
    EXPECT_FALSE(rt::Type::createInstance("a.b.Missing"));
}

TEST_F(RegistryTest, ListsReadsAndWritesMembersByName) {
    Dynamic o(rt::make<Shape>(2, String("x")));
    auto names = rt::Reflect::fields(o);
    // Only what was registered with field() is listed, in that order; the property area and the
    // methods are reachable by name but not counted.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], String("width"));
    EXPECT_EQ(names[1], String("label"));
    EXPECT_EQ(rt::Reflect::field(o, "area").asInt(), 4);
    rt::Reflect::setField(o, String("area"), Dynamic(5));
    EXPECT_EQ(rt::Reflect::field(o, "width").toNumber(), 5.0);
    EXPECT_TRUE(rt::Reflect::field(o, "nothing").isNull());

    Dynamic scale = rt::Reflect::field(o, "scale");
    Dynamic three[] = {Dynamic(3)};
    // scale remembers the object it was read from. Its width is 5 since area was set above, so the
    // result is 5 * 3 = 15, and half gives 2.5 below.
    EXPECT_EQ(rt::Reflect::callMethod(scale, three).asInt(), 15);
    // The same method taken twice is the same function value.
    EXPECT_TRUE(rt::sameFunction(scale, rt::Reflect::field(o, "scale")));
    EXPECT_EQ(rt::Reflect::callMethod(rt::Reflect::field(o, "half"), {}).toNumber(), 2.5);
    // A class is itself a value, held by its ClassInfo pointer, and its statics are read from it
    // by name. The const_cast is needed because resolveClass returns a const pointer.
    Dynamic cls(const_cast<rt::ClassInfo*>(rt::Type::resolveClass("a.b.C")));
    EXPECT_EQ(rt::Reflect::callMethod(rt::Reflect::field(cls, "twice"), three).asInt(), 6);
    Dynamic other(rt::make<Shape>(2, String("y")));
    // The same method on another instance is a different function value.
    EXPECT_FALSE(rt::sameFunction(scale, rt::Reflect::field(other, "scale")));
}

TEST_F(RegistryTest, UndeclaredFieldsNeedADynamicClass) {
    Dynamic shape(rt::make<Shape>(1, String("s")));
    try {
        rt::Reflect::setField(shape, String("extra"), Dynamic(1));
        FAIL();
    } catch (const rt::Thrown& t) {
        EXPECT_STREQ(t.what(), "Invalid field:extra");
    }
    EXPECT_FALSE(rt::Reflect::hasField(shape, "extra"));

    Dynamic sprite(rt::make<Sprite>());
    rt::Reflect::setField(sprite, String("extra"), Dynamic(7));
    EXPECT_EQ(rt::Reflect::field(sprite, "extra").asInt(), 7);
    EXPECT_EQ(rt::Reflect::field(sprite, "label").asString(), String("sprite"));  // inherited
    // Names added at run time are listed after the declared ones.
    EXPECT_EQ(rt::Reflect::fields(sprite).back(), String("extra"));
}

TEST_F(RegistryTest, StaticsOfAClassValue) {
    // The registry works through the address of this variable until TearDown, which runs after the
    // body has ended; a plain local would be gone by then.
    static int counter = 1;
    // Building a.b.C again extends the class: twice, registered by the fixture, is still found
    // below.
    rt::ClassBuilder<Shape>("a.b.C").staticField("counter", &counter);
    Dynamic cls(const_cast<rt::ClassInfo*>(rt::Type::resolveClass("a.b.C")));
    rt::Reflect::setField(cls, String("counter"), Dynamic(9));
    EXPECT_EQ(counter, 9);
    EXPECT_EQ(rt::Reflect::field(cls, "counter").asInt(), 9);
    // A variable is marked as one; a static method is not.
    EXPECT_TRUE(rt::Type::resolveClass("a.b.C")->findStatic("counter")->isField);
    EXPECT_FALSE(rt::Type::resolveClass("a.b.C")->findStatic("twice")->isField);
}

// The statics reset that keeps the classes runs every hook in order and keeps them all, with any hook a
// hook adds (run from the next reset on), and lists the classes; the full reset forgets the hooks.
TEST_F(RegistryTest, ResetHooksRunAndStayOrGo) {
    std::string ran;
    rt::Registry::addResetHook([&] { ran += "a"; });
    rt::Registry::addResetHook([&] {
        ran += "b";
        // Holds only in the first run, when ran is "ab"; at this point in the later runs the
        // length is 4 and then 7, so the third hook is added once.
        if (ran.size() == 2) rt::Registry::addResetHook([&] { ran += "c"; });
    });
    rt::Registry::resetStatics();
    EXPECT_EQ(ran, "ab");
    EXPECT_EQ(rt::Registry::resetHookCount(), 3u);
    rt::Registry::resetStatics();
    EXPECT_EQ(ran, "ababc");
    std::vector<std::string> names;
    for (const rt::ClassInfo* c : rt::Registry::classes()) names.push_back(c->name.str());
    EXPECT_EQ(names, (std::vector<std::string>{"a.b.C", "a.b.Sprite"}));
    // The full reset runs the hooks one last time before it drops them. It has to happen inside
    // the test, because the hooks refer to the local ran, which is gone when TearDown resets
    // again.
    rt::Registry::reset();
    EXPECT_EQ(ran, "ababcabc");
    EXPECT_EQ(rt::Registry::resetHookCount(), 0u);
    EXPECT_TRUE(rt::Registry::classes().empty());
}

TEST_F(RegistryTest, AnonymousObjectsTakeAnyName) {
    // No class is registered for these names, and setField still creates the field.
    auto anon = rt::make<rt::Anon>();
    Dynamic o(anon);
    rt::Reflect::setField(o, String("k"), Dynamic("v"));
    EXPECT_TRUE(rt::Reflect::hasField(o, "k"));
    EXPECT_EQ(rt::Reflect::fields(o).size(), 1u);
    EXPECT_TRUE(rt::Reflect::deleteField(o, "k"));
    EXPECT_FALSE(rt::Reflect::hasField(o, "k"));
}

}  // namespace
