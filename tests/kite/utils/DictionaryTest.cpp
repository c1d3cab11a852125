/*
 * Checks how the map classes behind Dictionary store, find, order and remove entries, mostly by
 * filling a small map and comparing its keys or values as text. The FloatMap tests also read the
 * two parallel arrays, floatKeys and values, which must stay sorted and aligned. The class-keyed
 * tests need the fixture, since their keys come from a registry that is filled before each test
 * and reset after it. The last test goes through Dictionary itself and checks which map each key
 * type selects.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "kite/utils/Dictionary.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Reflect.h"

namespace {

using kite::utils::Dictionary;
using kite::utils::IMap;
using namespace kite::utils::_Dictionary;
using rt::Dynamic;
using rt::String;

// Runs the iterator to its end, so a second call on the same one returns an empty list. Items are
// compared as text, so the key 1.0 appears as "1".
std::vector<std::string> drain(const rt::Ref<kite::utils::_internal::Iterator>& it) {
    std::vector<std::string> out;
    while (it->hasNext()) out.push_back(it->next().toString().str());
    return out;
}

// Takes its argument by value and sorts that copy, for results whose order the test does not fix.
std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

TEST(FloatMap, KeepsKeysAscendingAndOverwritesEqualKeys) {
    FloatMap m;
    for (double k : {5.0, 1.0, 3.0}) m.set(Dynamic(k), Dynamic(k * 10));
    // The int 1 is the same key as the double 1.0, so this replaces the value 10 instead of adding
    // a fourth entry.
    m.set(Dynamic(1), Dynamic("last"));
    EXPECT_EQ(drain(m.keys()), (std::vector<std::string>{"1", "3", "5"}));
    EXPECT_EQ(m.get(Dynamic(1.0)).toString(), String("last"));
    EXPECT_EQ(m.toString().str(), "[last,30,50]");
}

TEST(FloatMap, IndexOfFindsEveryKeyAndNothingBetween) {
    FloatMap m;
    EXPECT_EQ(m.indexOf(1), -1);
    for (double k : {7.0, 3.0, 1.0, 5.0}) m.insertSorted(k, Dynamic(k));
    // The sorted keys are 1, 3, 5, 7, so key 1 + 2 * i sits at index i: for i = 2 that is key 5.
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(m.indexOf(1 + 2 * i), i);
    // One miss below the first key, one between 3 and 5, and one past the last.
    for (double k : {0.0, 4.0, 8.0}) EXPECT_EQ(m.indexOf(k), -1) << k;
}

TEST(FloatMap, RemovingKeepsTheArraysAligned) {
    // These are the first, middle and last of the sorted keys 1, 3, 5, 7, 9, so removal is tried
    // at both ends and inside.
    for (double gone : {1.0, 5.0, 9.0}) {
        FloatMap m;
        // Each value is ten times its key, so a shift in only one of the arrays shows up as a
        // mismatch below.
        for (double k : {9.0, 1.0, 5.0, 3.0, 7.0}) m.set(Dynamic(k), Dynamic(k * 10));
        EXPECT_TRUE(m.remove(Dynamic(gone)));
        EXPECT_FALSE(m.remove(Dynamic(gone)));
        // Must stop the test on failure, because the loop indexes values by the length of
        // floatKeys.
        ASSERT_EQ(m.floatKeys.size(), m.values.size());
        for (size_t i = 0; i < m.floatKeys.size(); ++i) {
            EXPECT_EQ(m.values[i].toNumber(), m.floatKeys[i] * 10);
            if (i > 0) {
                EXPECT_LT(m.floatKeys[i - 1], m.floatKeys[i]);
            }
        }
    }
}

TEST(FloatMap, NaNIsOneOrdinaryKeyAndZeroIsOneKey) {
    FloatMap m;
    for (double k : {2.0, 1.0, 3.0}) m.set(Dynamic(k), Dynamic(k));
    m.set(Dynamic(NAN), Dynamic("nan"));
    // Inserted while NaN is already stored. NaN compares false with everything, so the search has
    // to order it explicitly, here after all numbers, to place 0.5 first and to find NaN again.
    m.set(Dynamic(0.5), Dynamic(0.5));
    m.set(Dynamic(NAN), Dynamic("nan2"));
    EXPECT_EQ(drain(m.keys()), (std::vector<std::string>{"0.5", "1", "2", "3", "NaN"}));
    EXPECT_EQ(m.get(Dynamic(NAN)).toString(), String("nan2"));
    EXPECT_TRUE(m.remove(Dynamic(NAN)));
    EXPECT_EQ(drain(m.iterator()), (std::vector<std::string>{"0.5", "1", "2", "3"}));
    m.set(Dynamic(-0.0), Dynamic("neg"));
    m.set(Dynamic(0.0), Dynamic("pos"));
    // Four numbers are left after NaN is removed, and -0.0 and 0.0 add one entry between them.
    EXPECT_EQ(m.floatKeys.size(), 5u);
    EXPECT_EQ(m.get(Dynamic(-0.0)).toString(), String("pos"));
}

TEST(FloatMap, AWalkSeesTheKeysOfItsStart) {
    FloatMap m;
    for (double k : {1.0, 2.0}) m.set(Dynamic(k), Dynamic(k));
    // The iterator is taken before the map changes, so neither the added 3 nor the removed 1
    // affects what it yields.
    auto it = m.keys();
    m.set(Dynamic(3), Dynamic(3));
    m.remove(Dynamic(1));
    EXPECT_EQ(drain(it), (std::vector<std::string>{"1", "2"}));
}

struct A : rt::Object {};
struct B : rt::Object {};

struct ClassMapTest : testing::Test {
    void SetUp() override {
        rt::ClassBuilder<A>("test.A");
        rt::ClassBuilder<B>("test.B");
    }
    void TearDown() override { rt::Registry::reset(); }
    // Looks a class up by its registered name, so it depends on SetUp having run. The const_cast
    // only gives Dynamic a non-const pointer.
    static Dynamic cls(const char* name) { return Dynamic(const_cast<rt::ClassInfo*>(rt::Registry::findClass(name))); }
};

TEST_F(ClassMapTest, ARemovedKeyIsGoneEverywhere) {
    ClassMap m;
    m.set(cls("test.A"), Dynamic(1));
    m.set(cls("test.B"), Dynamic(2));
    m.set(Dynamic("test.A"), Dynamic(3));  // not a class: never stored
    EXPECT_EQ(m.get(cls("test.A")).toInt(), 1);
    EXPECT_TRUE(m.remove(cls("test.A")));
    EXPECT_FALSE(m.exists(cls("test.A")));
    EXPECT_TRUE(m.get(cls("test.A")).isNull());
    EXPECT_EQ(drain(m.keys()), (std::vector<std::string>{"test.B"}));
    EXPECT_EQ(drain(m.iterator()), (std::vector<std::string>{"2"}));
    EXPECT_FALSE(m.remove(cls("test.A")));
}

TEST_F(ClassMapTest, CopiesAreIndependentForEveryMapClass) {
    // Expects src to hold "v" under k1 and nothing under k2. Adding k2 to the copy and removing k1
    // from it would both show in src if they shared storage.
    auto check = [](rt::Ref<IMap> src, rt::Ref<IMap> copy, Dynamic k1, Dynamic k2) {
        copy->set(k2, Dynamic("copy"));
        copy->remove(k1);
        EXPECT_EQ(src->get(k1).toString(), String("v"));
        EXPECT_FALSE(src->exists(k2));
    };
    auto cm = rt::make<ClassMap>();
    cm->set(cls("test.A"), Dynamic("v"));
    check(cm, cm->copy(), cls("test.A"), cls("test.B"));
    auto fm = rt::make<FloatMap>();
    fm->set(Dynamic(1), Dynamic("v"));
    check(fm, fm->copy(), Dynamic(1), Dynamic(2));
    auto key = rt::make<A>();
    auto om = rt::make<UtilsObjectMap>();
    om->set(Dynamic(key), Dynamic("v"));
    check(om, om->copy(), Dynamic(key), Dynamic(rt::make<A>()));
    auto sm = rt::make<StringMap>();
    sm->set(Dynamic("a"), Dynamic("v"));
    check(sm, sm->copy(), Dynamic("a"), Dynamic("b"));
}

TEST(ObjectKeyedMaps, ObjectsByIdentityAndOtherValuesByValue) {
    UtilsObjectMap m;
    // Both arrays are empty and so equal in content, yet they must be two keys.
    auto a1 = rt::make<rt::Array>(), a2 = rt::make<rt::Array>();
    m.set(Dynamic(a1), Dynamic(1));
    m.set(Dynamic(a2), Dynamic(2));
    m.set(Dynamic(1), Dynamic("int"));
    m.set(Dynamic(1.0), Dynamic("float"));
    m.set(Dynamic("1"), Dynamic("text"));
    m.set(Dynamic(NAN), Dynamic("nan"));
    EXPECT_EQ(m.get(Dynamic(a1)).toInt(), 1);
    EXPECT_EQ(m.get(Dynamic(a2)).toInt(), 2);
    EXPECT_EQ(m.get(Dynamic(1)).toString(), String("float"));
    EXPECT_EQ(m.get(Dynamic("1")).toString(), String("text"));
    EXPECT_EQ(m.get(Dynamic(NAN)).toString(), String("nan"));
    // Six calls to set leave five keys, because 1 and 1.0 are one key while the text "1" is
    // another.
    EXPECT_EQ(drain(m.keys()).size(), 5u);
}

TEST(DictionaryFacade, ForwardsToItsMapAndIteratesKeys) {
    for (bool weak : {false, true}) {
        Dictionary d = Dictionary::create<rt::String>(weak);
        EXPECT_EQ(d.set(Dynamic("a"), Dynamic(1)).toInt(), 1);
        d.set(Dynamic("b"), Dynamic(2));
        EXPECT_EQ(sorted(drain(d.iterator())), (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(sorted(drain(d.each())), (std::vector<std::string>{"1", "2"}));
        auto kv = d.keyValueIterator();
        while (kv->hasNext()) {
            Dynamic pair = kv->next();
            // Looks each key up again instead of expecting an order, so the pairs may come in any
            // sequence.
            EXPECT_EQ(d.get(rt::Reflect::field(pair, "key")).toInt(), rt::Reflect::field(pair, "value").toInt());
        }
        EXPECT_TRUE(d.remove(Dynamic("a")));
        EXPECT_FALSE(d.remove(Dynamic("a")));
        EXPECT_TRUE(d.get(Dynamic("a")).isNull());
    }
    // The cast yields null for a different map class, so each line proves which map the key type
    // selects.
    EXPECT_TRUE(rt::cast<FloatMap>(Dictionary::create<double>().map));
    EXPECT_TRUE(rt::cast<IntMap>(Dictionary::create<int32_t>().map));
    EXPECT_TRUE(rt::cast<ClassMap>(Dictionary::create<const rt::ClassInfo*>().map));
    EXPECT_TRUE(rt::cast<UtilsObjectMap>(Dictionary::create<kite::utils::Object>().map));
    EXPECT_TRUE(rt::cast<ObjectMap>(Dictionary::create<rt::Ref<rt::Array>>().map));
    EXPECT_TRUE(rt::cast<EnumValueMap>(Dictionary::create<rt::EnumValue>().map));
}

}  // namespace
