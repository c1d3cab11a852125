/*
 * Exercises the dynamic operators, conversions and member access of Object_Impl_ on loosely typed
 * values. Operator and conversion tests pass values straight in and compare results, including
 * null, NaN, text and out-of-range input. Member tests use FakeContainer, whose field and property
 * are found through the class registry and whose children are found through the ChildContainer
 * interface, so the order between the two sources can be checked. The fixture registers that class
 * before each test and resets the registry afterwards.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "kite/errors/RangeError.h"
#include "kite/utils/_Object/Object_Impl_.h"
#include "kite/utils/_internal/ChildContainer.h"
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Reflect.h"
#include "runtime/Thrown.h"

namespace {

using O = kite::utils::_Object::Object_Impl_;
using rt::Dynamic;
using rt::String;

struct Named : rt::Object {
    explicit Named(String n) : name(std::move(n)) {}
    String name;
};

// A display container stand-in: children with names, and one declared field.
struct FakeContainer : rt::Object, kite::utils::_internal::ChildContainer {
    std::vector<rt::Ref<Named>> children;
    double x = 5;
    int32_t numChildren_() const override { return static_cast<int32_t>(children.size()); }
    rt::Ref<rt::Object> childAt_(int32_t i) const override {
        return i >= 0 && i < numChildren_() ? rt::Ref<rt::Object>(children[i]) : nullptr;
    }
    rt::Ref<rt::Object> childByName_(const String& name) const override {
        // The first match wins, so of two children with the same name only the earlier is
        // reachable by name.
        for (const auto& c : children)
            if (c->name == name) return rt::Ref<rt::Object>(c);
        return nullptr;
    }
    // Has no range check, so i must be from 0 to numChildren_() - 1, while childAt_ answers null
    // outside that range.
    String childName_(int32_t i) const override { return children[i]->name; }
    int32_t get_area() const { return 12; }
};

struct ObjectOps : testing::Test {
    // Only x and area are registered. The children stay out of the registry, so their names can be
    // found only through ChildContainer.
    void SetUp() override {
        rt::ClassBuilder<FakeContainer>("test.FakeContainer")
            .field("x", &FakeContainer::x)
            .property("area", &FakeContainer::get_area);
    }
    void TearDown() override { rt::Registry::reset(); }
    static std::vector<std::string> drain(const rt::Ref<kite::utils::_internal::Iterator>& it) {
        std::vector<std::string> out;
        while (it->hasNext()) out.push_back(it->next().toString().str());
        return out;
    }
};

TEST_F(ObjectOps, AddJoinsStringsAndOtherwiseAddsNumbers) {
    // One text operand is enough to make this a join, and null then reads as "null". With no text,
    // as in the two-null case below, null counts as 0.
    EXPECT_EQ(O::add_(Dynamic(), Dynamic("a")).toString(), String("nulla"));
    EXPECT_EQ(O::add_(Dynamic(1), Dynamic("2")).toString(), String("12"));
    Dynamic three = O::add_(Dynamic(1), Dynamic(2));
    EXPECT_TRUE(three.isNumber());
    EXPECT_EQ(three.toNumber(), 3.0);
    EXPECT_EQ(O::add_(Dynamic(), Dynamic()).toNumber(), 0.0);
    EXPECT_EQ(O::addString_(Dynamic(), String()), String("nullnull"));
}

TEST_F(ObjectOps, Conversions) {
    // Text is read up to the first character that does not fit, after leading spaces and a sign.
    // Too large a number in text clamps to the int32 limits, but a numeric value wraps modulo
    // 2^32: 4294967298 - 4294967296 = 2.
    struct Case {
        Dynamic in;
        int32_t asInt;
    } ints[] = {
        {Dynamic("42abc"), 42},      {Dynamic(-2.7), -2},           {Dynamic(" -12x"), -12},
        {Dynamic("3000000000"), INT32_MAX}, {Dynamic("-3000000000"), INT32_MIN}, {Dynamic("x"), 0},
        {Dynamic(), 0},              {Dynamic(true), 1},            {Dynamic(4294967298.0), 2},
        {Dynamic(NAN), 0},
    };
    for (const Case& c : ints) EXPECT_EQ(O::toInt(c.in), c.asInt) << c.in.toString().str();
    // Unlike toInt, toFloat does not parse text or convert a bool; both give NaN.
    EXPECT_TRUE(std::isnan(O::toFloat(Dynamic("3"))));
    EXPECT_TRUE(std::isnan(O::toFloat(Dynamic(true))));
    EXPECT_EQ(O::toFloat(Dynamic(3)), 3.0);
    EXPECT_FALSE(O::toBool(Dynamic(0)));
    EXPECT_TRUE(O::toBool(Dynamic(NAN)));
    // A null value stays a null String here, whereas addString_ turns it into the text "null".
    EXPECT_TRUE(O::toString(Dynamic()).isNull());
}

TEST_F(ObjectOps, NumbersInTextReadTheSameInEveryLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string it returned.
    std::string saved = old ? old : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // a decimal comma where it is installed
    EXPECT_EQ(O::sub_(Dynamic("1e3x"), Dynamic(0)), 1000.0);
    // A reader that expected a decimal comma would stop at the "0" and return 0 instead of 2.
    EXPECT_EQ(O::mulInt_(Dynamic("0.5"), 4), 2.0);
    // The locale belongs to the whole process, so it is put back for later tests. The checks above
    // are EXPECT, which lets a failure still reach this line.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST_F(ObjectOps, OperatorTable) {
    // Comparisons with NaN are false in both directions, so gte_ cannot be written as the negation
    // of lt_.
    EXPECT_FALSE(O::lt_(Dynamic(NAN), Dynamic(1)));
    EXPECT_FALSE(O::gte_(Dynamic(NAN), Dynamic(1)));
    EXPECT_TRUE(O::intLt_(1, Dynamic("2")));
    EXPECT_EQ(O::shr_(Dynamic(-8), Dynamic(1)), -4);
    // The unsigned shift works on the 32-bit pattern: -8 is 0xFFFFFFF8, and its top four bits give
    // 15. The result is signed again, so shifting -1 by 0 gives -1.
    EXPECT_EQ(O::ushr_(Dynamic(-8), Dynamic(28)), 15);
    EXPECT_EQ(O::ushr_(Dynamic(-1), Dynamic(0)), -1);
    // Only the low five bits of the count are used: 33 becomes 1, so 1 shifts to 2.
    EXPECT_EQ(O::shl_(Dynamic(1), Dynamic(33)), 2);
    EXPECT_EQ(O::intShl_(1, Dynamic(31)), INT32_MIN);
    EXPECT_EQ(O::complement_(Dynamic("5")), -6);
    EXPECT_EQ(O::mod_(Dynamic(-7), Dynamic(3)), -1.0);
    EXPECT_TRUE(std::isinf(O::div_(Dynamic(1), Dynamic(0))));
    EXPECT_EQ(O::floatSub_(10, Dynamic("4")), 6.0);
    // The old value is recovered by adding and then subtracting 1, which for 0.1 is not exactly
    // 0.1 in a double.
    EXPECT_EQ(O::postIncrement_(Dynamic(0.1)), (0.1 + 1) - 1);
    EXPECT_FALSE(O::eq_(Dynamic(1), Dynamic("1")));
    EXPECT_TRUE(O::eq_(Dynamic(), Dynamic()));
    EXPECT_TRUE(O::neq_(Dynamic(1), Dynamic("1")));
}

TEST_F(ObjectOps, MembersOfClassInstancesAndAnonymousObjects) {
    auto c = rt::make<FakeContainer>();
    Dynamic obj(c);
    // A declared field is readable through get_ but is not an own property; only the anonymous
    // object below has those.
    EXPECT_FALSE(O::hasOwnProperty(obj, String("x")));
    EXPECT_EQ(O::get_(obj, String("x")).toNumber(), 5.0);
    EXPECT_EQ(O::get_(obj, String("area")).toInt(), 12);
    EXPECT_TRUE(O::get_(obj, String("missing")).isNull());
    EXPECT_TRUE(O::get_(Dynamic(), String("x")).isNull());
    // Writing an undeclared name to a class instance throws a text value, while reading one gives
    // null.
    try {
        O::set_(obj, String("zz"), Dynamic(1));
        FAIL() << "no throw";
    } catch (const rt::Thrown& t) {
        EXPECT_EQ(t.value().asString(), String("Invalid field:zz"));
    }
    // A write to null stores nothing and still returns the assigned value.
    EXPECT_EQ(O::set_(Dynamic(), String("zz"), Dynamic(1)).toInt(), 1);

    Dynamic anon = O::_new();
    O::set_(anon, String("x"), Dynamic(1));
    O::set_(anon, String("y"), Dynamic(2));
    EXPECT_TRUE(O::hasOwnProperty(anon, String("x")));
    EXPECT_FALSE(O::propertyIsEnumerable(anon, String("x")));
    EXPECT_EQ(drain(O::iterator(anon)), (std::vector<std::string>{"x", "y"}));
    const rt::ClassInfo* cls = rt::Registry::findClass("test.FakeContainer");
    EXPECT_TRUE(O::isPrototypeOf(obj, Dynamic(const_cast<rt::ClassInfo*>(cls))));
    EXPECT_FALSE(O::isPrototypeOf(anon, Dynamic(const_cast<rt::ClassInfo*>(cls))));
}

TEST_F(ObjectOps, ContainersAnswerWithTheirChildren) {
    auto c = rt::make<FakeContainer>();
    for (const char* n : {"a", "b", "a", "x"}) c->children.push_back(rt::make<Named>(String(n)));
    // A child with a null name, which the iteration below must leave out.
    c->children.push_back(rt::make<Named>(String()));
    Dynamic obj(c);
    EXPECT_EQ(O::get_(obj, String("a")).asObject(), c->children[0].get());
    // Class instances have no own fields, so a child of the name comes before the declared field.
    EXPECT_EQ(O::get_(obj, String("x")).asObject(), c->children[3].get());
    EXPECT_EQ(O::get_(obj, String("area")).toInt(), 12);
    // Declared fields first, then child names once each; a child named like a field adds nothing.
    EXPECT_EQ(drain(O::iterator(obj)), (std::vector<std::string>{"x", "a", "b"}));
}

TEST_F(ObjectOps, ArraysByIndex) {
    auto arr = rt::make<rt::Array>(std::vector<Dynamic>{Dynamic(1), Dynamic(2)});
    Dynamic a(arr);
    // Iterating an array yields its elements, whereas iterating an object yields its field names.
    EXPECT_EQ(drain(O::iterator(a)), (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(O::getArray_(a, -1).isNull());
    EXPECT_TRUE(O::getArray_(a, 2).isNull());
    // Writing past the end grows the array: index 4 makes the length 5 and leaves indexes 2 and 3
    // null.
    O::setArray_(a, 4, Dynamic("z"));
    EXPECT_EQ(arr->length(), 5);
    EXPECT_TRUE(arr->get(3).isNull());
    O::setArray_(a, -1, Dynamic(9));
    EXPECT_EQ(arr->length(), 5);
    try {
        // This index would need a length of 2147483648, one more than int32_t can hold, so it
        // throws and leaves the length at 5.
        O::setArray_(a, INT32_MAX, Dynamic(9));
        FAIL() << "no throw";
    } catch (const rt::Thrown& t) {
        EXPECT_TRUE(t.value().as<kite::errors::RangeError>());
    }
    EXPECT_EQ(arr->length(), 5);
    EXPECT_EQ(O::setArray_(Dynamic("text"), 0, Dynamic(1)).toInt(), 1);
}

}  // namespace
