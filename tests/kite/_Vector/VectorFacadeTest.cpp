/*
 * Checks the static helpers that act on any element type's vector, first through their C++
 * templates and then by name. The C++ tests cover splice with inserted items, the early stop of
 * every and some, whether create shares or copies the array given, and convert. The by-name test
 * sends int and object vectors through the same helpers, with the classes registered by its
 * fixture.
 */
#include <gtest/gtest.h>

#include "kite/Vector.h"
#include "kite/errors/TypeError.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"
#include "runtime/Thrown.h"

namespace {

using kite::Vector;
using kite::_Vector::Vector_Impl_;
using rt::Dynamic;
using rt::String;

// A length of 0 does not cut the array: the vector keeps all the letters.
Vector<Dynamic> letters(std::initializer_list<const char*> xs) {
    auto arr = rt::make<rt::Array>();
    for (const char* x : xs) arr->push(Dynamic(x));
    return Vector_Impl_::create<Dynamic>(0, false, arr);
}

TEST(VectorFacade, SpliceInsertsItemsAndReturnsTheRemoved) {
    auto v = letters({"a", "b", "c"});
    auto removed = Vector_Impl_::splice(v, 1, 1, {Dynamic("x"), Dynamic("y")});
    EXPECT_EQ(v->join(), String("a,x,y,c"));
    EXPECT_EQ(removed->join(), String("b"));

    auto w = letters({"a", "b"});
    // Removing nothing still gives a vector, an empty one, not null.
    EXPECT_EQ(Vector_Impl_::splice(w, 0, 0, {})->get_length(), 0);
    EXPECT_EQ(w->join(), String("a,b"));
    // A negative start counts from the end once: the items stay together.
    auto n = letters({"a", "b", "c"});
    // -1 becomes 3 - 1 = 2 while the vector still has three elements; c is removed there, and x
    // and y take places 2 and 3.
    Vector_Impl_::splice(n, -1, 1, {Dynamic("x"), Dynamic("y")});
    EXPECT_EQ(n->join(), String("a,b,x,y"));
}

TEST(VectorFacade, EveryAndSomeStopAtTheDecidingElement) {
    // The same callback gives opposite answers on an empty vector, since it is never asked: every
    // holds with no element against it, some fails with no element for it.
    auto empty = Vector_Impl_::create<int32_t>();
    auto yes = [](int32_t, int32_t, const Vector<int32_t>&) { return true; };
    EXPECT_TRUE(Vector_Impl_::every(empty, yes));
    EXPECT_FALSE(Vector_Impl_::some(empty, yes));

    auto v = Vector_Impl_::create<int32_t>(0, false, rt::make<kite::_Vector::NativeArray<int32_t>>(std::initializer_list<int32_t>{1, 2, 3, 4}));
    std::vector<int32_t> seen;
    EXPECT_FALSE(Vector_Impl_::every(v, [&](int32_t x, int32_t i, const Vector<int32_t>& self) {
        seen.push_back(x);
        EXPECT_EQ(self, v);
        // While a callback runs, the vector's own tempIndex_ holds the index being visited.
        EXPECT_EQ(self->tempIndex_, i);
        return x < 2;
    }));
    // 1 passes x < 2 and 2 fails it, which settles the answer, so 3 and 4 are not visited.
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(Vector_Impl_::some(v, [](int32_t x, int32_t, const Vector<int32_t>&) { return x == 4; }));
    EXPECT_FALSE(Vector_Impl_::some(v, [](int32_t, int32_t, const Vector<int32_t>&) { return false; }));
    // The some just above found no match and ran to the end, which leaves tempIndex_ at the
    // length.
    EXPECT_EQ(v->tempIndex_, 4);
    EXPECT_FALSE(Vector_Impl_::every(v, [](int32_t x, int32_t, const Vector<int32_t>&) { return x != 4; }));
}

TEST(VectorFacade, FloatAndObjectVectorsCopyTheArrayIntVectorsShareIt) {
    auto doubles = rt::make<kite::_Vector::NativeArray<double>>(std::initializer_list<double>{1, 2});
    auto f = Vector_Impl_::create<double>(0, false, doubles);
    // Changing the caller's array after creation tells a copy from a shared array: the double
    // vector still reads 1, the int vector below reads 9.
    doubles->items[0] = 9;
    EXPECT_EQ(f->get(0), 1.0);
    auto ints = rt::make<kite::_Vector::NativeArray<int32_t>>(std::initializer_list<int32_t>{1, 2});
    auto i = Vector_Impl_::create<int32_t>(0, false, ints);
    ints->items[0] = 9;
    EXPECT_EQ(i->get(0), 9);
}

TEST(VectorFacade, ConvertGivesTheSameObjectOrATypeError) {
    auto f = Vector_Impl_::create<double>(2);
    // convert checks the class and hands back the very same object; it converts no elements, which
    // is why asking for int32_t from a double vector throws below.
    EXPECT_EQ(Vector_Impl_::convert<double>(f).get(), f.get());
    try {
        Vector_Impl_::convert<int32_t>(f);
        FAIL() << "no throw";
    } catch (const rt::Thrown& t) {
        EXPECT_TRUE(t.value().as<kite::errors::TypeError>());
    }
    // A null vector gives a null string, not an error.
    EXPECT_TRUE(Vector_Impl_::toString(Vector<double>()).isNull());
}

// Calls by name look the class up in the registry, so it has to be filled first; the reset keeps
// these names from the tests that follow.
struct VectorFacadeByName : testing::Test {
    void SetUp() override { kite::_Vector::registerClasses(); }
    void TearDown() override { rt::Registry::reset(); }
    // The statics are read as fields of the class itself. The const_cast is needed because the
    // registry hands out a const pointer. The Args only point into the braced list, which lives
    // until the call has returned.
    static Dynamic call(const char* name, std::initializer_list<Dynamic> args) {
        Dynamic holder(const_cast<rt::ClassInfo*>(rt::Registry::findClass("kite._Vector.Vector_Impl_")));
        return rt::Reflect::callMethod(rt::Reflect::field(holder, name), rt::Args(args.begin(), args.size()));
    }
};

TEST_F(VectorFacadeByName, StaticsActOnEveryElementClass) {
    auto arr = rt::make<rt::Array>(std::vector<Dynamic>{Dynamic(1), Dynamic(2)});
    Dynamic ints = call("toIntVector", {Dynamic(0), Dynamic(false), Dynamic(arr)});
    Dynamic objects = call("toObjectVector", {Dynamic(0), Dynamic(false), Dynamic(arr)});
    EXPECT_EQ(call("push", {ints, Dynamic(3)}).toInt(), 3);
    EXPECT_EQ(call("toString", {ints}).toString(), String("[1,2,3]"));
    // By name the items to insert come as one array, not as a braced list. 1 is replaced by x, so
    // the removed part prints as [1].
    Dynamic items(rt::make<rt::Array>(std::vector<Dynamic>{Dynamic("x")}));
    EXPECT_EQ(call("splice", {objects, Dynamic(0), Dynamic(1), items}).toString(), String("[1]"));
    // A null separator means the default comma.
    EXPECT_EQ(call("join", {objects, Dynamic()}).toString(), String("x,2"));
    Dynamic positive(rt::make<rt::Function>([](rt::Args a) { return Dynamic(a[0].toInt() > 0); }));
    EXPECT_TRUE(call("every", {ints, positive, Dynamic()}).toBool());
    EXPECT_TRUE(call("toString", {Dynamic()}).isNull());
}

}  // namespace
