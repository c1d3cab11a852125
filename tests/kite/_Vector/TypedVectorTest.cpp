/*
 * Checks the element-typed vector classes without the facade in front of them: element access,
 * growth, the effect of the fixed flag, how positions are normalised, search, copying, text,
 * sorting and iteration. Many tests fill a vector through vec, which writes straight into its
 * backing array, then run one operation and read the result back element by element, so a broken
 * push or set cannot spoil the setup. The last test reaches a vector by class and member name; its
 * fixture registers the classes before and resets the registry after.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kite/Vector.h"
#include "kite/errors/RangeError.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"
#include "runtime/Thrown.h"
#include "runtime/Type.h"

namespace {

using namespace kite::_Vector;
using rt::Dynamic;
using rt::String;

// The elements go directly into the backing array and fixed is set last, so a fixed vector can
// start with contents that push would refuse to add. V::S is the stored type, which is why a
// BoolVector is filled with 1 and 0.
template <class V>
rt::Ref<V> vec(std::vector<typename V::S> items, bool fixed = false) {
    auto v = rt::make<V>();
    v->array_->items = std::move(items);
    v->fixed = fixed;
    return v;
}

// Reads through the shared interface, so it takes any vector of int32_t, the results of slice and
// concat included.
std::vector<int32_t> items(const rt::Ref<IVector<int32_t>>& v) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < v->get_length(); ++i) out.push_back(v->get(i));
    return out;
}

// The vectors have only index 0, so -1, 1 and INT32_MIN all lie outside; such a read answers
// false, 0, 0.0 or null and does not throw.
TEST(TypedVector, ReadsOutsideGiveTheDefaultOfEachClass) {
    auto b = vec<BoolVector>({1});
    auto i = vec<IntVector>({1});
    auto f = vec<FloatVector>({1});
    auto fn = vec<FunctionVector>({Dynamic(rt::make<rt::Function>([](rt::Args) { return Dynamic(); }))});
    auto o = vec<ObjectVector>({Dynamic("x")});
    for (int32_t index : {-1, 1, INT32_MIN}) {
        EXPECT_FALSE(b->get(index));
        EXPECT_EQ(i->get(index), 0);
        EXPECT_EQ(f->get(index), 0.0);
        EXPECT_TRUE(fn->get(index).isNull());
        EXPECT_TRUE(o->get(index).isNull());
    }
}

// set returns the value it was given even when it stored nothing, so the result does not tell a
// caller that a write was dropped; only the length or a later read does.
TEST(TypedVector, SetGrowsUnlessFixedAndNeverStoresAtNegativeIndices) {
    auto v = rt::make<IntVector>();
    // Index 5 on an empty vector makes the length 6, and the skipped indices 0 to 4 take the
    // default 0.
    EXPECT_EQ(v->set(5, 7), 7);
    EXPECT_EQ(items(v), (std::vector<int32_t>{0, 0, 0, 0, 0, 7}));
    EXPECT_EQ(v->set(-1, 9), 9);
    EXPECT_EQ(v->get_length(), 6);

    auto fixed = rt::make<IntVector>(0, true);
    EXPECT_EQ(fixed->set(5, 7), 7);
    EXPECT_EQ(fixed->get_length(), 0);
    auto fixed2 = vec<IntVector>({1, 2}, true);
    fixed2->set(1, 5);  // below the length a fixed vector still stores
    EXPECT_EQ(items(fixed2), (std::vector<int32_t>{1, 5}));
}

// Storing at INT32_MAX would need a length one above what an int32_t holds. The error has to come
// before any growth, so the two elements are still there afterwards.
TEST(TypedVector, SetAtTheLastIndexThrowsRangeErrorAndChangesNothing) {
    auto v = vec<IntVector>({1, 2});
    try {
        v->set(INT32_MAX, 3);
        FAIL() << "no throw";
    } catch (const rt::Thrown& t) {
        EXPECT_TRUE(t.value().as<kite::errors::RangeError>());
    }
    EXPECT_EQ(items(v), (std::vector<int32_t>{1, 2}));
}

// push, pop, shift, unshift and set_length leave a fixed vector as it is, but insertAt, removeAt
// and splice inside it still change its length, so fixed does not mean constant length.
TEST(TypedVector, FixedVectorsRefuseChangesAtTheEndsOnly) {
    auto v = rt::make<IntVector>(4, true);
    EXPECT_EQ(v->get_length(), 4);  // a vector made fixed still gets its length
    // A refused push answers the unchanged length, 4, where a normal one would have given 5.
    EXPECT_EQ(v->push(1), 4);
    EXPECT_FALSE(v->pop());
    EXPECT_FALSE(v->shift());
    v->unshift(1);
    EXPECT_EQ(v->set_length(9), 4);
    EXPECT_EQ(v->removeAt(4), 0);
    EXPECT_EQ(v->get_length(), 4);

    auto two = vec<IntVector>({1, 2}, true);
    // Position 2 equals the length, so this insert is an append and is refused. Position 0 lies
    // inside and makes the fixed vector grow from two elements to three.
    two->insertAt(2, 9);
    EXPECT_EQ(items(two), (std::vector<int32_t>{1, 2}));
    two->insertAt(0, 9);
    EXPECT_EQ(items(two), (std::vector<int32_t>{9, 1, 2}));
    // -1 counts from the end: 3 - 1 = 2, the place of the element 2.
    EXPECT_EQ(two->removeAt(-1), 2);
    auto four = vec<IntVector>({1, 2, 3, 4}, true);
    auto removed = four->splice(1, 2);
    EXPECT_EQ(items(four), (std::vector<int32_t>{1, 4}));
    EXPECT_EQ(items(removed), (std::vector<int32_t>{2, 3}));
    EXPECT_FALSE(removed->fixed);
}

// The result is an optional, so an empty vector can be told apart from one whose end element is 0
// or null.
TEST(TypedVector, PopOnEmptyGivesNoValue) {
    EXPECT_FALSE(rt::make<FloatVector>()->pop().has_value());
    EXPECT_FALSE(rt::make<ObjectVector>()->shift().has_value());
}

TEST(TypedVector, InnerPositionsNormaliseNegativeAndPastTheEnd) {
    // after is what {1, 2, 3} becomes when op runs at index, with 9 as the inserted value. result
    // is what removeAt returned; for insertAt it stays 0.
    struct Case {
        const char* op;
        int32_t index;
        std::vector<int32_t> after;
        int32_t result;
    } cases[] = {
        {"insertAt", -1, {1, 2, 9, 3}, 0},   {"insertAt", -10, {9, 1, 2, 3}, 0}, {"insertAt", 10, {1, 2, 3, 9}, 0},
        {"removeAt", -1, {1, 2}, 3},         {"removeAt", -10, {2, 3}, 1},       {"removeAt", 3, {1, 2, 3}, 0},
    };
    // A negative index has the length added and stops at 0: -1 gives 2, so 9 lands before the 3,
    // and -10 gives -7 and so 0. Past the end the two operations differ: insertAt appends,
    // removeAt removes nothing and answers 0.
    for (const Case& c : cases) {
        auto v = vec<IntVector>({1, 2, 3});
        int32_t r = 0;
        if (std::string_view(c.op) == "insertAt") v->insertAt(c.index, 9);
        else r = v->removeAt(c.index);
        EXPECT_EQ(items(v), c.after) << c.op << " " << c.index;
        EXPECT_EQ(r, c.result) << c.op << " " << c.index;
    }
}

// A negative length is added to the current one, 5 - 2 = 3, and a result below zero counts as 0.
TEST(TypedVector, SetLengthGrowsWithDefaultsAndNegativeRemovesFromTheEnd) {
    auto f = vec<FloatVector>({1, 2, 3, 4, 5});
    EXPECT_EQ(f->set_length(-2), 3);
    EXPECT_EQ(f->set_length(8), 8);
    // Indices 3 and 4 held 4 and 5 before the shrink. Growing again must give zeros there, not the
    // old values.
    EXPECT_EQ(f->toString(), String("[1,2,3,0,0,0,0,0]"));
    EXPECT_EQ(f->set_length(-100), 0);
    auto i = vec<IntVector>({1, 2, 3});
    EXPECT_EQ(i->set_length(-1), 2);
    EXPECT_EQ(i->set_length(1), 1);
    EXPECT_EQ(items(i), (std::vector<int32_t>{1}));
}

TEST(TypedVector, SearchUsesEachClassesEquality) {
    auto f = vec<FloatVector>({NAN, -0.0, 1});
    // Doubles compare by value: NaN equals nothing, itself included, while 0.0 finds -0.0.
    // Comparing the bits would turn both answers round.
    EXPECT_EQ(f->indexOf(NAN), -1);
    EXPECT_EQ(f->indexOf(0.0), 1);
    auto o = vec<ObjectVector>({Dynamic("1"), Dynamic(1.0)});
    EXPECT_EQ(o->indexOf(Dynamic(1)), 1);  // an int finds the float of equal value, not the string
    EXPECT_EQ(o->indexOf(Dynamic()), -1);
    // Both arrays are empty, so only identity tells them apart; a search by content would answer
    // 0.
    auto obj = rt::make<rt::Array>();
    auto same = vec<ObjectVector>({Dynamic(rt::make<rt::Array>()), Dynamic(obj)});
    EXPECT_EQ(same->indexOf(Dynamic(obj)), 1);

    struct Target : rt::Object {
        int32_t f(int32_t x) { return x; }
    };
    auto t = rt::make<Target>();
    // Serves by its address alone, which both functions made by bound carry.
    static const char tag = 0;
    // Each call makes a new Function around a new callback, so the match below cannot come from
    // the Function object itself; it rests on the target and tag handed over with it.
    auto bound = [&] {
        rt::Callback<int32_t(int32_t)> cb = rt::bind(t.get(), &Target::f);
        return Dynamic(rt::make<rt::Function>([cb](rt::Args a) { return Dynamic(cb(a[0].toInt())); }, &*t, &tag));
    };
    auto fns = vec<FunctionVector>({Dynamic(), bound()});
    EXPECT_EQ(fns->indexOf(bound()), 1);  // the same method on the same object
    EXPECT_EQ(fns->indexOf(Dynamic()), 0);

    auto i = vec<IntVector>({5, 1, 5, 1, 5});
    EXPECT_EQ(i->indexOf(5, 1), 2);
    EXPECT_EQ(i->indexOf(5, -3), 0);  // a negative start counts as 0
    // A start equal to the length leaves nothing to search.
    EXPECT_EQ(i->indexOf(5, 5), -1);
    EXPECT_EQ(i->lastIndexOf(1, 100), 3);
    EXPECT_EQ(i->lastIndexOf(5), 4);
    EXPECT_EQ(i->lastIndexOf(5, 3), 2);
    // A negative start is not counted from the end here: that would have found the 5 at index 4.
    EXPECT_EQ(i->lastIndexOf(5, -1), -1);
}

// slice and concat give an unfixed vector even from a fixed one, while copy and filter carry the
// flag over.
TEST(TypedVector, NewVectorsFromSliceConcatCopyAndFilter) {
    auto v = vec<IntVector>({1, 2, 3, 4, 5}, true);
    EXPECT_EQ(items(v->slice(-2)), (std::vector<int32_t>{4, 5}));
    // An end before the start gives an empty vector; the two are not swapped.
    EXPECT_EQ(items(v->slice(3, 1)), (std::vector<int32_t>{}));
    // The end -1 becomes 5 - 1 = 4 and is itself left out, so indices 1 to 3 remain.
    EXPECT_EQ(items(v->slice(1, -1)), (std::vector<int32_t>{2, 3, 4}));
    EXPECT_FALSE(v->slice()->fixed);
    EXPECT_TRUE(v->copy()->fixed);
    auto joined = v->concat(vec<IntVector>({6}));
    EXPECT_FALSE(joined->fixed);
    EXPECT_EQ(items(joined), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    auto odd = v->filter([](int32_t x) { return x % 2 == 1; });
    EXPECT_EQ(items(odd), (std::vector<int32_t>{1, 3, 5}));
    EXPECT_TRUE(odd->fixed);
    auto c = v->copy();
    c->set(0, 100);
    EXPECT_EQ(v->get(0), 1);
}

TEST(TypedVector, ConstructionAdoptsOrCopiesTheCallersArray) {
    // IntVector keeps the caller's array itself, so both the cut to two elements and the later
    // push show in ints. FloatVector works on a copy, so doubles keeps its three elements and its
    // first value.
    auto ints = rt::make<NativeArray<int32_t>>(std::initializer_list<int32_t>{1, 2, 3});
    auto iv = rt::make<IntVector>(2, false, ints);
    EXPECT_EQ(ints->length(), 2);  // the caller's array is cut to the length
    iv->push(9);
    EXPECT_EQ(ints->items.back(), 9);

    auto doubles = rt::make<NativeArray<double>>(std::initializer_list<double>{1, 2, 3});
    auto fv = rt::make<FloatVector>(2, false, doubles, true);
    EXPECT_EQ(doubles->length(), 3);
    fv->set(0, 7);
    EXPECT_EQ(doubles->items[0], 1.0);
    EXPECT_EQ(rt::make<FloatVector>(3)->toString(), String("[0,0,0]"));
}

TEST(TypedVector, TextOfElements) {
    EXPECT_EQ(vec<FloatVector>({1, 0.5})->toString(), String("[1,0.5]"));
    EXPECT_EQ(vec<FloatVector>({1, 0.5})->join(), String("1,0.5"));
    EXPECT_EQ(vec<BoolVector>({1, 0})->join(String(" ")), String("true false"));
    EXPECT_EQ(vec<ObjectVector>({Dynamic(), Dynamic("a"), Dynamic(2)})->toString(), String("[null,a,2]"));
    EXPECT_EQ(rt::make<ObjectVector>()->toString(), String("[]"));
}

TEST(TypedVector, AVectorHoldingItselfJoinsWithEllipsis) {
    auto v = rt::make<ObjectVector>();
    v->push(Dynamic(1));
    v->push(Dynamic(v));
    // Text of nested vectors stops at a fixed depth: five levels print their 1, and the sixth
    // prints only the dots.
    EXPECT_EQ(v->toString().str(), "[1,[1,[1,[1,[1,[...]]]]]]");
    v->array_->items.clear();  // break the cycle
}

TEST(TypedVector, SortIsStableAndSurvivesABadComparator) {
    auto v = vec<ObjectVector>({Dynamic("b1"), Dynamic("a1"), Dynamic("b2"), Dynamic("a2")});
    // Only the first letters are compared, so b1 and b2 tie, as do a1 and a2, and must keep the
    // order they came in.
    v->sort([](Dynamic x, Dynamic y) { return int32_t(x.toString().view()[0]) - int32_t(y.toString().view()[0]); });
    EXPECT_EQ(v->join(), String("a1,a2,b1,b2"));

    auto i = rt::make<IntVector>(100);
    int32_t calls = 0;
    // The answers run 0, 1, -1 in turn whatever the elements are. A sort that trusts its
    // comparator, as std::sort does, may read out of bounds on such answers; here the length must
    // at least survive.
    i->sort([&](int32_t, int32_t) { return ++calls % 3 - 1; });  // answers at random
    EXPECT_EQ(i->get_length(), 100);
    // A comparator that empties the vector while it runs.
    auto w = vec<IntVector>({3, 1, 2});
    // The live vector is empty from the first comparison on, yet all three elements come back in
    // order, so the sort has to work on elements held apart from it.
    w->sort([&](int32_t a, int32_t b) {
        w->set_length(0);
        return a - b;
    });
    EXPECT_EQ(items(w), (std::vector<int32_t>{1, 2, 3}));
}

// The 3 is pushed while the loop stands at the first element and is still visited: hasNext looks
// at the present length, not at the one the iterator started with.
TEST(TypedVector, IteratorReadsTheLiveVector) {
    auto v = vec<IntVector>({1, 2});
    auto it = v->iterator();
    std::vector<int32_t> seen;
    while (it->hasNext()) {
        int32_t x = it->next();
        seen.push_back(x);
        if (x == 1) v->push(3);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3}));
}

// The registry is shared by the whole process, so what SetUp registers is cleared again for the
// tests that follow.
struct VectorRegistry : testing::Test {
    void SetUp() override { registerClasses(); }
    void TearDown() override { rt::Registry::reset(); }
};

TEST_F(VectorRegistry, CreatesByNameAndReachesLengthByName) {
    auto arr = rt::make<rt::Array>(std::vector<Dynamic>{Dynamic(1), Dynamic(), Dynamic(2.5)});
    // The length 0 keeps all three elements of the array. Its null becomes 0, since a FloatVector
    // cannot hold null.
    Dynamic args[] = {Dynamic(0), Dynamic(false), Dynamic(arr), Dynamic(true)};
    Dynamic v(rt::Type::createInstance("kite._Vector.FloatVector", args));
    EXPECT_EQ(v.toString(), String("[1,0,2.5]"));
    // Writing length by name really cuts the vector: the push below answers 2, not 4.
    rt::Reflect::setField(v, String("length"), Dynamic(1));
    EXPECT_EQ(rt::Reflect::field(v, "length").toInt(), 1);
    Dynamic pushArgs[] = {Dynamic(4)};
    EXPECT_EQ(rt::Reflect::callMethod(rt::Reflect::field(v, "push"), pushArgs).toInt(), 2);
    EXPECT_TRUE(rt::Registry::findClass("kite._Vector.IVector")->isInterface);
}

}  // namespace
