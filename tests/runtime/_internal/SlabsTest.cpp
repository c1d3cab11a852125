#include "runtime/_internal/Slabs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace rt::detail {
namespace {

uintptr_t slabOf(const void* p) { return reinterpret_cast<uintptr_t>(p) & ~(Slabs::slabBytes - 1); }

// Blocks of one size, each filled with its own byte, checked before they go back.
struct Blocks {
    size_t size;
    std::vector<unsigned char*> items;
    explicit Blocks(size_t size) : size(size) {}
    void add(size_t n) {
        for (size_t i = 0; i < n; ++i) {
            auto* p = static_cast<unsigned char*>(Slabs::allocate(size));
            std::memset(p, static_cast<int>(items.size() % 251), size);
            items.push_back(p);
        }
    }
    void drop(size_t i) {
        unsigned char* p = items[i];
        unsigned char want = static_cast<unsigned char>(i % 251);
        EXPECT_TRUE(std::all_of(p, p + size, [want](unsigned char b) { return b == want; })) << "block " << i;
        Slabs::release(p, size);
        items[i] = nullptr;
    }
    void dropAll() {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i]) drop(i);
    }
};

TEST(SlabsTest, ObjectsMadeInARowLieInSequenceOnCacheLines) {
    size_t before = Slabs::slabCount();
    Blocks b(1000);  // a slot of 17 lines (1088 bytes): 60 to a slab
    b.add(200);
    std::set<uintptr_t> slabs;
    for (size_t i = 0; i < b.items.size(); ++i) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b.items[i]) % 64, 0u);
        slabs.insert(slabOf(b.items[i]));
        if (i > 0 && slabOf(b.items[i]) == slabOf(b.items[i - 1])) {
            EXPECT_EQ(b.items[i] - b.items[i - 1], 1088);
        }
    }
    EXPECT_EQ(slabs.size(), 4u);
    EXPECT_EQ(Slabs::slabCount(), before + 4);
    b.dropAll();
    // Every slab went back but the last one with room.
    EXPECT_EQ(Slabs::slabCount(), before + 1);
}

TEST(SlabsTest, FreedSlotsServeTheNextObjectsAndEmptySlabsGoBack) {
    size_t before = Slabs::slabCount();
    Blocks b(4100);  // a slot of 65 lines: 15 to a slab
    b.add(45);
    EXPECT_EQ(Slabs::slabCount(), before + 3);
    b.drop(0);  // the first slab has room now
    std::set<unsigned char*> freed;
    for (size_t i = 15; i < 30; ++i) freed.insert(b.items[i]);
    for (size_t i = 15; i < 30; i += 2) b.drop(i);  // the middle slab keeps some
    size_t dropped = 8;
    Blocks again(4100);
    again.add(dropped);
    for (unsigned char* p : again.items) EXPECT_TRUE(freed.count(p)) << "a new slot was cut while freed ones waited";
    again.dropAll();
    for (size_t i = 16; i < 30; i += 2) b.drop(i);  // the middle slab is empty, and not the only one with room
    EXPECT_EQ(Slabs::slabCount(), before + 2);
    // Making and freeing one object over and over keeps the one slab left.
    b.dropAll();
    for (int i = 0; i < 100; ++i) Slabs::release(Slabs::allocate(4100), 4100);
    EXPECT_EQ(Slabs::slabCount(), before + 1);
}

TEST(SlabsTest, SizesKeepApartAndLargeOnesGoToTheSystem) {
    Blocks small(100), other(200), empty(0), large(Slabs::maxSlot + 1);
    small.add(10);
    other.add(10);
    empty.add(3);
    size_t slabs = Slabs::slabCount();
    large.add(3);
    EXPECT_EQ(Slabs::slabCount(), slabs);
    std::set<uintptr_t> smallSlabs, otherSlabs;
    for (unsigned char* p : small.items) smallSlabs.insert(slabOf(p));
    for (unsigned char* p : other.items) otherSlabs.insert(slabOf(p));
    for (uintptr_t s : smallSlabs) EXPECT_FALSE(otherSlabs.count(s));
    for (unsigned char* p : large.items) EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    EXPECT_NE(empty.items[0], empty.items[1]);
    small.dropAll();
    other.dropAll();
    empty.dropAll();
    large.dropAll();
    Slabs::release(nullptr, 100);
}

TEST(SlabsTest, ThreadsMakeAndFreeTogether) {
    size_t before = Slabs::slabCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            Blocks b(t % 2 ? 200 : 400);  // two threads on each of two sizes
            for (int round = 0; round < 20; ++round) {
                b.add(500);
                for (size_t i = 0; i < b.items.size(); i += 2) b.drop(i);
                b.dropAll();
                b.items.clear();
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_LE(Slabs::slabCount(), before + 2);
}

}  // namespace
}  // namespace rt::detail
