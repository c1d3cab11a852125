/*
 * Checks a pool that hands out stored objects first, makes new ones through a replaceable `create`
 * callback and runs `clean` on objects it takes back. get turns an inactive object into an active
 * one and release does the reverse, and the tests follow both through public counters. A size
 * limit covers active and inactive objects together, and setting one fills the pool in advance.
 * Once the limit is reached get gives null, which differs from calling a missing `create`, which
 * throws.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/utils/ObjectPool.h"
#include "plat/utils/Registered.h"

namespace plat::utils {
namespace {

using testing_::thrownText;

struct Item : rt::Object {
    explicit Item(int i) : id(i) {}
    int id;
    // Counts calls of the clean callback, so a test can tell an object that was cleaned once from
    // one cleaned twice or never.
    int cleaned = 0;
};

// A pool whose create numbers its objects 1, 2, 3, ... and whose clean counts.
struct Fixture {
    int created = 0;
    // The create callback holds a plain `this`, so the pool must not call it after the Fixture is
    // gone, and copying a Fixture would leave the copy's pool counting in the first one.
    rt::Ref<ObjectPool<Item>> pool = rt::make<ObjectPool<Item>>(
        [this] { return rt::make<Item>(++created); }, [](const rt::Ref<Item>& i) { ++i->cleaned; });
};

// A null reference becomes 0, an id no item here uses. Braced lists are evaluated from left to
// right, so several get() calls inside one list run in the written order.
std::vector<int> ids(std::initializer_list<rt::Ref<Item>> items) {
    std::vector<int> v;
    for (const auto& i : items) v.push_back(i ? i->id : 0);
    return v;
}

struct ObjectPoolTest : testing_::Registered {};

TEST_F(ObjectPoolTest, FastSlotsComeOutFirst) {
    auto pool = rt::make<ObjectPool<Item>>();
    auto a = rt::make<Item>(1), b = rt::make<Item>(2), c = rt::make<Item>(3), d = rt::make<Item>(4);
    // The pool never handed these objects out, yet release takes them in and get returns them
    // later.
    for (auto& x : {a, b, c}) pool->release(x);
    EXPECT_EQ(pool->get(), a);
    pool->release(d);
    // `d` was released last but comes out first, in the place that `a` left: 4, then 2, then 3.
    // The order is neither first in, first out nor last in, first out.
    EXPECT_EQ(ids({pool->get(), pool->get(), pool->get()}), (std::vector<int>{4, 2, 3}));
    EXPECT_EQ(pool->get(), nullptr);  // default create gives null
    EXPECT_EQ(pool->inactiveObjects, 0);
}

TEST_F(ObjectPoolTest, SizeLimit) {
    Fixture f;
    f.pool->set_size(2);
    EXPECT_EQ(f.created, 2);
    EXPECT_EQ(f.pool->inactiveObjects, 2);
    // Removes the limit. Together with clear and the counter reset, this lets the next part start
    // from an empty pool.
    f.pool->set_size(std::nullopt);
    f.pool->clear();
    f.created = 0;

    f.pool->set_size(2);
    // Drops the two objects made in advance while the limit of 2 stays, so the next gets have to
    // call create.
    f.pool->clear();
    auto x = f.pool->get();
    auto y = f.pool->get();
    // Two objects are active and the limit is 2, so create is not used and the result is null.
    EXPECT_EQ(f.pool->get(), nullptr);
    EXPECT_EQ(f.pool->activeObjects, 2);

    // Lowered to 1 with two active: the first released is dropped uncleaned, the second kept cleaned.
    f.pool->set_size(1);
    f.pool->release(x);
    f.pool->release(y);
    EXPECT_EQ(x->cleaned, 0);
    EXPECT_FALSE(f.pool->contains_(x.get()));
    EXPECT_EQ(y->cleaned, 1);
    EXPECT_EQ(f.pool->inactiveObjects, 1);
    EXPECT_EQ(f.pool->get(), y);
}

TEST_F(ObjectPoolTest, GrowingFillsTheListUncleaned) {
    Fixture f;
    f.pool->set_size(3);
    EXPECT_EQ(f.created, 3);
    EXPECT_EQ(f.pool->inactiveObjects, 3);
    auto first = f.pool->get();
    EXPECT_EQ(first->id, 1);
    EXPECT_EQ(first->cleaned, 0);
    EXPECT_EQ(ids({f.pool->get(), f.pool->get()}), (std::vector<int>{2, 3}));
    // All three gets were served from the objects made in advance, so create has not run again.
    EXPECT_EQ(f.created, 3);

    // create giving null on its second call stops the filling.
    int calls = 0;
    auto stops = rt::make<ObjectPool<Item>>([&] { return ++calls == 2 ? rt::Ref<Item>() : rt::make<Item>(calls); });
    stops->set_size(5);
    EXPECT_EQ(stops->inactiveObjects, 1);
}

TEST_F(ObjectPoolTest, AddRemoveClear) {
    Fixture f;
    auto outside = rt::make<Item>(99);
    f.pool->add(outside);
    // Adding a member again changes nothing: the count stays at 1 and the object is not cleaned a
    // second time.
    f.pool->add(outside);
    EXPECT_EQ(f.pool->inactiveObjects, 1);
    EXPECT_EQ(outside->cleaned, 1);
    auto got = f.pool->get();
    EXPECT_EQ(got, outside);
    // Removing an object that is handed out lowers the active count, not the inactive one.
    f.pool->remove(got);
    EXPECT_EQ(f.pool->activeObjects, 0);
    f.pool->remove(got);  // not a member any more
    EXPECT_EQ(f.pool->activeObjects, 0);

    auto made = f.pool->get();
    f.pool->release(made);
    f.pool->clear();
    EXPECT_EQ(f.pool->inactiveObjects, 0);
    EXPECT_EQ(f.pool->activeObjects, 0);
    // The cleared pool forgot object 1 even though it had been released, so the next object made
    // has id 2.
    EXPECT_EQ(f.pool->get()->id, 2);  // create runs again
}

TEST_F(ObjectPoolTest, NullCallbacksThrow) {
    Fixture f;
    f.pool->create = nullptr;
    // The pool is empty, so get has to call the missing callback.
    EXPECT_EQ(thrownText([&] { f.pool->get(); }), "Null Function Pointer");

    // By name, with function values.
    auto fn = rt::make<rt::Function>([](rt::Args) { return rt::Dynamic(rt::make<Item>(5)); });
    // The arguments are create, clean (left null) and a size of 2, so two objects are made while
    // the pool is being constructed.
    rt::Dynamic args[] = {rt::Dynamic(fn), rt::Dynamic(), rt::Dynamic(2)};
    rt::Dynamic pool(rt::Type::createInstance("plat.utils.ObjectPool", args));
    ASSERT_FALSE(pool.isNull());
    EXPECT_EQ(rt::Reflect::field(pool, "inactiveObjects").toInt(), 2);
    EXPECT_EQ(rt::Reflect::field(pool, "size").toInt(), 2);
    rt::Reflect::setField(pool, rt::String("create"), rt::Dynamic());
    // The two stored objects serve these two gets, so the missing create is not noticed yet.
    rt::Reflect::callMethod(rt::Reflect::field(pool, "get"), {});
    rt::Reflect::callMethod(rt::Reflect::field(pool, "get"), {});
    // Lifts the limit. With two active objects under a limit of 2 the next get would give null
    // without calling create, and nothing would be thrown.
    rt::Reflect::callMethod(rt::Reflect::field(pool, "set_size"), std::initializer_list<rt::Dynamic>{rt::Dynamic()});
    EXPECT_EQ(thrownText([&] { rt::Reflect::callMethod(rt::Reflect::field(pool, "get"), {}); }), "Null Function Pointer");
}

}  // namespace
}  // namespace plat::utils
