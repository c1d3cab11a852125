/*
 * Registers small C++ types under names such as "t.Pen" with rt::ClassBuilder, then uses them
 * purely by name through rt::Reflect and rt::Type, checking how arguments and results are
 * converted on the way. A test first builds its tables, either by registering Marker, whose base
 * Pen then registers itself, or by building its own "t.Pen". It then reads a member with
 * Reflect::field and, for a method, passes what it got to Reflect::callMethod. The registry and
 * Pen::registrations are shared by the whole process, so the fixture sets the count to zero before
 * each test and clears the registry after it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <optional>
#include <vector>

#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Reflect.h"
#include "runtime/Thrown.h"
#include "runtime/Type.h"

namespace {

using rt::Dynamic;
using rt::String;

enum class Shade { Light, Dark, Dim };

struct Vec {
    double x = 0, y = 0;
    Vec() = default;
    Vec(double x, double y) : x(x), y(y) {}
    String toString() const { return String("vec"); }
};
struct Plain {  // a value type without its own text
    int v = 0;
};
// Travels by name as its integer: a change made by name comes back as the result.
struct Tally {
    int32_t n = 0;
    void add(int32_t k) { n += k; }
    int32_t twice() const { return 2 * n; }
    static Tally of(int32_t n) { return Tally{n}; }
};
// Travels by name as the array it shares: a change made by name shows in the array.
struct Stack {
    rt::Ref<rt::Array> items;
    void push(int32_t v) { items->push(v); }
};

}  // namespace

template <>
struct rt::ByNameValue<Tally> {
    // Each call starts from a fresh Tally built from the number, so a change to it would be lost
    // if it were not handed back. With copied true, add on 5 with 2 returns 7 although add itself
    // is void.
    static Tally from(const Dynamic& v) { return Tally{v.toInt()}; }
    static Dynamic to(const Tally& t) { return Dynamic(t.n); }
    static constexpr bool copied = true;
};
template <>
struct rt::ByNameValue<Stack> {
    // Only the reference is copied, so push reaches the caller's own array. With copied false
    // nothing has to be handed back, and the void push returns null.
    static Stack from(const Dynamic& v) { return Stack{v.as<rt::Array>()}; }
    static Dynamic to(const Stack& s) { return Dynamic(s.items); }
    static constexpr bool copied = false;
};

template <>
struct rt::EnumNames<Shade> {
    static constexpr std::string_view name = "t.Shade";
    // The order must match the enumerators of Shade, because values travel by index: index 2 has
    // to read as "Dim" here and be Shade::Dim in C++.
    static constexpr std::string_view values[] = {"Light", "Dark", "Dim"};
};
template <>
struct rt::Boxable<Vec> {
    static constexpr std::string_view name = "t.Vec";
};
template <>
struct rt::Boxable<Plain> {
    static constexpr std::string_view name = "t.Plain";
};

namespace {

struct Pen : rt::Object {
    int32_t width = 1;
    Shade shade = Shade::Light;
    String label;
    // In the initializers width and label mean the parameters, not the members. Bold doubles the
    // width, so the registered defaults 7 and true give 14, a number that shows both were applied.
    Pen(String label, int32_t width, bool bold) : width(bold ? width * 2 : width), label(std::move(label)) {}
    int32_t get_width() const { return width; }
    // Returns the stored value, which is what a call to set_width by name gives back.
    int32_t set_width(int32_t w) { return width = w; }
    Shade get_shade() const { return shade; }
    void set_shade(Shade s) { shade = s; }
    // Keeps s in shade so a test can see afterwards which enum value the third argument became.
    // With from at 0 the result is simply the converted to.
    int32_t line(int32_t from, int32_t to, Shade s) {
        shade = s;
        return to - from;
    }
    // A null scale means a factor of 1. Only scale->x is used, for both coordinates: (1, 2) scaled
    // by (10, 0) gives (10, 20).
    Vec move(const Vec& by, const Vec* scale) const {
        double k = scale ? scale->x : 1;
        return {by.x * k, by.y * k};
    }
    void copyTo(Vec& out) const { out = Vec(width, width); }

    static int registrations;
    // Runs when a builder names Pen as its base and "t.Pen" is not registered yet, and may be
    // called again by hand. The count lets a test tell how often that happened.
    static void registerClass() {
        ++registrations;
        // The defaults belong to the last parameters, so line called with just 3 runs as line(3,
        // 10, Dim). rt::accessors also publishes get_width and set_width as methods. In the lambda
        // for "double", a name C++ reserves, the first parameter receives the object and the
        // caller passes only by.
        rt::ClassBuilder<Pen>("t.Pen")
            .constructor<String, int32_t, bool>(rt::defaults(7, true))
            .field("label", &Pen::label)
            .property("width", &Pen::get_width, &Pen::set_width, rt::accessors)
            .property("shade", &Pen::get_shade, &Pen::set_shade)
            .method("line", &Pen::line, rt::defaults(10, Shade::Dim))
            .method("lineWrapped", &Pen::line, rt::wrapInts)
            .method("move", &Pen::move)
            .method("copyTo", &Pen::copyTo)
            .method("double", [](Pen& self, int32_t by) { return self.width * 2 * by; });
    }
};
int Pen::registrations = 0;

struct Marker : Pen {
    Marker() : Pen(String("m"), 3, false) {}
};
// Has no registerClass, so a builder that names it as base cannot register it on demand.
struct Orphan : rt::Object {};
struct Stray : Orphan {};

// Reads the method as a value bound to o, then calls it. The span points into the caller's
// argument list, which lives until the end of the calling expression, so it must not be kept. A
// missing argument is just a shorter span.
Dynamic call(const Dynamic& o, const char* name, std::initializer_list<Dynamic> args) {
    return rt::Reflect::callMethod(rt::Reflect::field(o, name), std::span<const Dynamic>(args.begin(), args.size()));
}

struct ClassBuilderTest : testing::Test {
    void SetUp() override {
        Pen::registrations = 0;
        rt::ClassBuilder<Vec>("t.Vec").constructor<double, double>().field("x", &Vec::x).field("y", &Vec::y);
    }
    // Without this a "t.Pen" built by one test would still be there for the next, which may need a
    // different table or count registrations from zero.
    void TearDown() override { rt::Registry::reset(); }
};

TEST_F(ClassBuilderTest, TrailingDefaultsTakeMissingAndNullArguments) {
    rt::ClassBuilder<Marker, Pen>("t.Marker").constructor<>();
    auto made = [](std::initializer_list<Dynamic> args) {
        auto p = rt::cast<Pen>(rt::Type::createInstance("t.Pen", std::span<const Dynamic>(args.begin(), args.size())));
        return p->width;
    };
    EXPECT_EQ(made({"a"}), 14);                       // both defaults
    // The null becomes 7 while the explicit false is kept, so the width is not doubled.
    EXPECT_EQ(made({"a", Dynamic(), false}), 7);      // null takes the default
    EXPECT_EQ(made({"a", 2, false}), 2);
    Dynamic pen(rt::make<Pen>(String("p"), 1, false));
    EXPECT_EQ(call(pen, "line", {3}).asInt(), 7);
    // The call above left out the third argument, so line stored its default, Shade::Dim.
    EXPECT_EQ(rt::Reflect::field(pen, "shade").asEnum().index, 2);
    EXPECT_EQ(call(pen, "line", {3, 4, Dynamic()}).asInt(), 1);
}

TEST_F(ClassBuilderTest, IntegersSaturateOrWrapAsTheMemberSays) {
    rt::ClassBuilder<Marker, Pen>("t.Marker");
    Dynamic pen(rt::make<Pen>(String("p"), 1, false));
    // Lies outside int32_t: saturating stops at INT_MAX, while wrapping takes it modulo 2^32 and
    // leaves 5. Fractions are cut towards zero in both modes, and NaN becomes 0.
    const double big = 4294967296.0 + 5;  // 2^32 + 5
    struct Case {
        Dynamic to;
        int32_t saturated, wrapped;
    } cases[] = {{big, INT_MAX, 5}, {-big, INT_MIN + 0, -5}, {2.9, 2, 2}, {-2.9, -2, -2},
                 {Dynamic(String("12.7")), 12, 12}, {std::nan(""), 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(call(pen, "line", {0, c.to, 0}).asInt(), c.saturated) << c.to.toString().str();
        EXPECT_EQ(call(pen, "lineWrapped", {0, c.to, 0}).asInt(), c.wrapped) << c.to.toString().str();
    }
}

TEST_F(ClassBuilderTest, AccessorsEnumsAndTypedAdapters) {
    rt::ClassBuilder<Marker, Pen>("t.Marker");
    Dynamic pen(rt::make<Pen>(String("p"), 4, false));
    EXPECT_EQ(call(pen, "get_width", {}).asInt(), 4);
    EXPECT_EQ(call(pen, "set_width", {6}).asInt(), 6);
    EXPECT_EQ(rt::Reflect::field(pen, "width").asInt(), 6);
    EXPECT_EQ(call(pen, "double", {2}).asInt(), 24);

    // An enumeration class reads back as the registered enumeration's value, and takes one or an index.
    Dynamic shade = rt::Reflect::field(pen, "shade");
    ASSERT_TRUE(shade.isEnum());
    EXPECT_EQ(shade.toString(), String("Light"));
    // Compares the enum's address, so the value must belong to the registered enum itself and not
    // to an equal copy.
    EXPECT_EQ(shade.asEnum().type, rt::Registry::findEnum("t.Shade"));
    rt::Reflect::setField(pen, String("shade"), Dynamic(rt::Registry::findEnum("t.Shade")->value("Dark")));
    EXPECT_EQ(rt::cast<Pen>(rt::Ref<rt::Object>(pen.asObject()))->shade, Shade::Dark);
    rt::Reflect::setField(pen, String("shade"), Dynamic(2));
    EXPECT_EQ(rt::Reflect::field(pen, "shade").toString(), String("Dim"));
    // With the registry emptied, registerEnum has to build the enum from EnumNames<Shade> alone,
    // without a class that uses it.
    rt::Registry::reset();
    EXPECT_EQ(rt::registerEnum<Shade>().constructors.size(), 3u);
}

TEST_F(ClassBuilderTest, BoxedValuesCopyPointAndWriteBack) {
    rt::ClassBuilder<Marker, Pen>("t.Marker");
    rt::ClassBuilder<Plain>("t.Plain").constructor<>();
    Dynamic pen(rt::make<Pen>(String("p"), 3, false));
    Dynamic by = rt::box(Vec(1, 2));
    // The same kind of box serves a const reference and a pointer parameter. y is 2 * 10 = 20;
    // with null for the pointer below, the factor is 1 and y stays 2.
    Dynamic moved = call(pen, "move", {by, rt::box(Vec(10, 0))});
    ASSERT_NE(rt::unboxOrNull<Vec>(moved), nullptr);
    EXPECT_EQ(rt::unboxOrNull<Vec>(moved)->y, 20);
    EXPECT_EQ(rt::unboxOrNull<Vec>(call(pen, "move", {by, Dynamic()}))->y, 2);  // a null pointer argument
    EXPECT_EQ(moved.toString(), String("vec"));
    // Plain has no toString, so the text is made from the registered name without its "t." prefix.
    EXPECT_EQ(rt::Type::createInstance("t.Plain")->toString(), String("[object Plain]"));

    Dynamic out = rt::box(Vec());
    call(pen, "copyTo", {out});  // an out-parameter writes into the caller's box
    EXPECT_EQ(rt::unboxOrNull<Vec>(out)->x, 3);

    // A reference parameter needs a real box of its own type: null gives error 1009, while a
    // number or a box of another type gives 1034 with the value's text and the wanted class name.
    for (const Dynamic& bad : {Dynamic(), Dynamic(1), rt::box(Plain{})}) {
        try {
            call(pen, "copyTo", {bad});
            ADD_FAILURE() << "accepted " << bad.toString().str();
        } catch (const rt::Thrown& t) {
            EXPECT_EQ(std::string(t.what()),
                      bad.isNull() ? "Error #1009: Cannot access a property or method of a null object reference."
                                   : "Error #1034: Type Coercion failed: cannot convert " + bad.toString().str() +
                                         " to t.Vec.");
        }
    }
    // With an argument error class registered, the error is one of its instances.
    rt::ClassBuilder<Pen>("t.ArgError").factory([](rt::Args a) -> rt::Ref<rt::Object> {
        return rt::make<Pen>(a[0].toString(), 0, false);
    });
    rt::Registry::setArgumentErrorClass("t.ArgError");
    try {
        call(pen, "move", {1});
        ADD_FAILURE();
    } catch (const rt::Thrown& t) {
        EXPECT_EQ(rt::Reflect::field(t.value(), "label").toString(),
                  String("Error #1034: Type Coercion failed: cannot convert 1 to t.Vec."));
    }
}

TEST_F(ClassBuilderTest, BasesRegisterOnDemandAndTwiceMakesOneTable) {
    rt::ClassBuilder<Marker, Pen>("t.Marker").constructor<>();
    EXPECT_EQ(Pen::registrations, 1);
    const rt::ClassInfo* marker = rt::Registry::findClass("t.Marker");
    ASSERT_NE(marker->base, nullptr);
    EXPECT_EQ(marker->base->name, String("t.Pen"));
    Pen::registerClass();  // the layer's fixed order registers it again
    // Three properties are label, width and shade. Seven methods are the five named ones plus
    // get_width and set_width from rt::accessors. A second table or repeated entries would change
    // these counts.
    EXPECT_EQ(rt::Registry::findClass("t.Pen")->properties.size(), 3u);
    EXPECT_EQ(rt::Registry::findClass("t.Pen")->methods.size(), 7u);
    // Only label was registered with field(); width and shade go through accessors and are not
    // listed.
    EXPECT_EQ(rt::Reflect::fields(Dynamic(rt::make<Marker>())).size(), 1u);
    // A base that is not registered and cannot register itself is an error, not a silent null.
    EXPECT_THROW((rt::ClassBuilder<Stray, Orphan>("t.Stray")), rt::Thrown);
    // The failed registration must leave no entry behind under its name.
    EXPECT_EQ(rt::Registry::findClass("t.Stray"), nullptr);
}

TEST_F(ClassBuilderTest, StaticsConvertLikeMethods) {
    // The builder gets this variable's address and the registry is cleared only in TearDown, after
    // the test body's locals are gone, so it needs static storage.
    static int32_t count = 0;
    rt::ClassBuilder<Pen>("t.Pen")
        .staticMethod("sum", [](int32_t a, int32_t b) { return a + b; }, rt::defaults(100))
        .staticField("count", &count, rt::wrapInts)
        .staticProperty("origin", [] { return Vec(1, 1); })
        .staticConstant("DARK", Shade::Dark);
    // A class used as a value: its statics are read and called by name on it, as members are on an
    // object. Dynamic takes a non-const pointer, hence the cast.
    Dynamic cls(const_cast<rt::ClassInfo*>(rt::Type::resolveClass("t.Pen")));
    Dynamic one[] = {Dynamic(1)};
    EXPECT_EQ(rt::Reflect::callMethod(rt::Reflect::field(cls, "sum"), one).asInt(), 101);
    rt::Reflect::setField(cls, String("count"), Dynamic(4294967296.0 + 3));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(rt::unboxOrNull<Vec>(rt::Reflect::field(cls, "origin"))->x, 1);
    EXPECT_EQ(rt::Reflect::field(cls, "DARK").toString(), String("Dark"));
}

TEST_F(ClassBuilderTest, ValueFirstStaticsCallMembersOnTheByNameValue) {
    // rt::valueFirst turns a member function into a static whose first argument is converted to
    // the object it runs on. "of" is already static and needs no such option; its Tally result
    // goes back through ByNameValue as a number.
    rt::ClassBuilder<Pen>("t.Pen")
        .staticMethod("add", &Tally::add, rt::valueFirst<Tally>)
        .staticMethod("twice", &Tally::twice, rt::valueFirst<Tally>)
        .staticMethod("of", &Tally::of)
        .staticMethod("push", &Stack::push, rt::valueFirst<Stack>);
    Dynamic cls(const_cast<rt::ClassInfo*>(rt::Type::resolveClass("t.Pen")));
    auto call = [&](const char* name, std::initializer_list<Dynamic> args) {
        return rt::Reflect::callMethod(rt::Reflect::field(cls, name), std::span<const Dynamic>(args.begin(), args.size()));
    };
    EXPECT_EQ(call("add", {Dynamic(5), Dynamic(2)}).asInt(), 7);  // a copied value returns its change
    EXPECT_EQ(call("twice", {Dynamic(4)}).asInt(), 8);
    EXPECT_EQ(call("of", {Dynamic(3)}).asInt(), 3);
    auto items = rt::make<rt::Array>();
    EXPECT_TRUE(call("push", {Dynamic(items), Dynamic(9)}).isNull());  // a shared one changes in place
    ASSERT_EQ(items->items.size(), 1u);
    EXPECT_EQ(items->items[0].asInt(), 9);
}


// Given to rt::badObject as a template argument, it replaces the usual conversion error when the
// first argument is not a Pen.
[[noreturn]] void noPen() { rt::throwValue(String("no pen")); }

// Options for a member's own error, codes and texts, and the conversions of lists, callbacks, data
// members and variables.
TEST_F(ClassBuilderTest, OwnErrorsCodesTextsListsAndCallbacks) {
    static std::vector<String> seen;
    seen = {String("a")};
    using Twice = rt::Callback<int32_t(int32_t)>;
    // "caption" has no setter. An empty optional or null String comes back as null, which shows a
    // refused argument. "sum" reads three items of any list that is not empty, so it must be
    // passed none or at least three.
    rt::ClassBuilder<Pen>("t.Pen")
        .property("caption", &Pen::label)
        .staticMethod("widthOf", &Pen::get_width, rt::valueFirst<Pen>, rt::badObject<&noPen>)
        .staticMethod("code", [](std::optional<int32_t> c) { return c; }, rt::wholeInts)
        .staticMethod("text", [](const String& t) { return t; }, rt::onlyStrings)
        .staticMethod("sum", [](const std::vector<int32_t>& v) { return v.empty() ? -1 : v[0] + v[1] + v[2]; })
        .staticMethod("apply", [](const Twice& f, int32_t v) { return f ? f(v) : -1; })
        .staticMethod("adder", [](int32_t k) { return Twice([k](int32_t v) { return v + k; }); })
        .staticProperty("seen", &seen);
    Dynamic cls(const_cast<rt::ClassInfo*>(rt::Type::resolveClass("t.Pen")));
    auto call = [&](const char* name, std::initializer_list<Dynamic> args) {
        return rt::Reflect::callMethod(rt::Reflect::field(cls, name), std::span<const Dynamic>(args.begin(), args.size()));
    };
    Dynamic pen(rt::make<Pen>(String("p"), 4, false));
    EXPECT_EQ(call("widthOf", {pen}).asInt(), 4);
    for (const Dynamic& bad : {Dynamic(), Dynamic(1)}) {
        try {
            call("widthOf", {bad});
            ADD_FAILURE() << "accepted " << bad.toString().str();
        } catch (const rt::Thrown& t) {
            EXPECT_STREQ(t.what(), "no pen");
        }
    }
    struct Code {
        // 3.0 has no fraction and passes as 3. 1.5 and the string "3" are not whole numbers, so
        // they arrive as an empty optional and return as null.
        Dynamic in, out;
    } codes[] = {{Dynamic(3.0), Dynamic(3)}, {Dynamic(1.5), Dynamic()}, {Dynamic(String("3")), Dynamic()},
                 {Dynamic(), Dynamic()}, {Dynamic(-7), Dynamic(-7)}};
    for (const Code& c : codes) EXPECT_EQ(call("code", {c.in}).toString(), c.out.toString()) << c.in.toString().str();
    EXPECT_TRUE(call("text", {5}).isNull());
    EXPECT_EQ(call("text", {String("t")}).toString(), String("t"));

    // Items are converted one by one to int32_t: 1, 2.9 cut to 2 and "3" read as 3 add up to 6.
    auto list = rt::make<rt::Array>(std::vector<Dynamic>{1, 2.9, String("3")});
    EXPECT_EQ(call("sum", {Dynamic(list)}).asInt(), 6);
    EXPECT_EQ(call("sum", {5}).asInt(), -1);  // not an array: an empty list
    Dynamic names = rt::Reflect::field(cls, "seen");
    ASSERT_NE(names.asArray(), nullptr);
    EXPECT_EQ(names.asArray()->get(0).toString(), String("a"));

    Dynamic twice(rt::make<rt::Function>([](rt::Args a) { return Dynamic(a[0].toInt() * 2); }));
    EXPECT_EQ(call("apply", {twice, 4}).asInt(), 8);
    EXPECT_EQ(call("apply", {Dynamic(), 4}).asInt(), -1);  // null stays a null callback
    // The callback is called after adder has returned, which works because the lambda holds its
    // own copy of k: 4 + 3 = 7.
    Dynamic plus3 = call("adder", {3});
    Dynamic four[] = {Dynamic(4)};
    EXPECT_EQ(rt::Reflect::callMethod(plus3, four).asInt(), 7);

    EXPECT_EQ(rt::Reflect::field(pen, "caption").toString(), String("p"));  // a data member, read-only
}

TEST_F(ClassBuilderTest, ObjectListsInAndOutObjectsByReference) {
    // Static, so the captureless getter lambda below can name it. The getter dereferences it, so
    // it must be set before "shared" is read.
    static rt::Ref<Pen> shared;
    shared = rt::make<Pen>(String("s"), 2, false);
    // Returning Pen& hands out the very object, not a copy, which the tests check by address. The
    // list pointer of keepWide may be null, giving -1; otherwise what it erases is also removed
    // from the caller's array.
    rt::ClassBuilder<Pen>("t.Pen")
        .property("tag", &Pen::label, rt::accessors)
        .method("self", [](Pen& self) -> Pen& { return self; })
        .method("keepWide", [](Pen&, std::vector<rt::Ref<Pen>>* list) {
            if (!list) return -1;
            std::erase_if(*list, [](const rt::Ref<Pen>& p) { return p->width < 3; });
            return static_cast<int32_t>(list->size());
        })
        .staticProperty("shared", []() -> Pen& { return *shared; });
    Dynamic pen(rt::make<Pen>(String("p"), 4, false));
    EXPECT_EQ(call(pen, "self", {}).asObject(), pen.asObject());
    EXPECT_EQ(call(pen, "get_tag", {}).toString(), String("p"));
    Dynamic cls(const_cast<rt::ClassInfo*>(rt::Type::resolveClass("t.Pen")));
    EXPECT_EQ(rt::Reflect::field(cls, "shared").asObject(), shared.get());

    // Items not of the class are left out; the array holds the list the call left.
    Dynamic narrow(shared);
    // The number and the null are dropped before the call, which matters because the lambda
    // dereferences every entry. Of the two pens left, narrow has width 2 and is erased, leaving
    // pen with width 4.
    auto stack = rt::make<rt::Array>(std::vector<Dynamic>{pen, 5, narrow, Dynamic()});
    EXPECT_EQ(call(pen, "keepWide", {Dynamic(stack)}).asInt(), 1);
    ASSERT_EQ(stack->items.size(), 1u);
    EXPECT_EQ(stack->items[0].asObject(), pen.asObject());
    EXPECT_EQ(call(pen, "keepWide", {Dynamic()}).asInt(), -1);
    // Lets go of the object, which the static would otherwise keep alive after the test.
    shared = nullptr;
}

}  // namespace
