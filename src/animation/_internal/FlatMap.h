#pragma once
// A map kept flat: its entries in one array in the order their keys were first inserted, and a table
// of entry positions probed linearly beside it. A library registers thousands of symbols at once, and
// a node per symbol in a node-based map was an allocation (and a free at unload) each; here the whole
// map is two arrays. Keys are hashed through FlatMapKey: 32-bit integers, and strings, which are also
// looked up by std::string_view without making a key. Entries are never removed one by one.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/String.h"

namespace animation::_internal {

template <class K>
struct FlatMapKey;

template <>
struct FlatMapKey<int32_t> {
    using Lookup = int32_t;
    static Lookup view(int32_t k) noexcept { return k; }
    static uint64_t hash(int32_t k) noexcept { return static_cast<uint32_t>(k); }
};

// A null string and the empty string are the same key.
template <>
struct FlatMapKey<rt::String> {
    using Lookup = std::string_view;
    static Lookup view(const rt::String& k) noexcept { return k.view(); }
    static uint64_t hash(std::string_view k) noexcept { return std::hash<std::string_view>()(k); }
};

template <class K, class V>
class FlatMap {
    using Key = FlatMapKey<K>;
    using Lookup = typename Key::Lookup;

public:
    using value_type = std::pair<const K, V>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    FlatMap() = default;

    std::size_t size() const noexcept { return entries_.size(); }
    bool empty() const noexcept { return entries_.empty(); }
    iterator begin() noexcept { return entries_.begin(); }
    iterator end() noexcept { return entries_.end(); }
    const_iterator begin() const noexcept { return entries_.begin(); }
    const_iterator end() const noexcept { return entries_.end(); }

    // Room for n entries without growing either array.
    void reserve(std::size_t n) {
        entries_.reserve(n);
        if (slotsFor(n) > slots_.size()) rehash(slotsFor(n));
    }

    iterator find(Lookup key) noexcept {
        uint32_t* slot = probe(key);
        return slot && *slot ? entries_.begin() + (*slot - 1) : entries_.end();
    }
    const_iterator find(Lookup key) const noexcept { return const_cast<FlatMap*>(this)->find(key); }
    std::size_t count(Lookup key) const noexcept { return find(key) != end() ? 1 : 0; }
    bool contains(Lookup key) const noexcept { return count(key) != 0; }

    V& at(Lookup key) {
        iterator it = find(key);
        if (it == end()) throw std::out_of_range("FlatMap::at");
        return it->second;
    }
    const V& at(Lookup key) const { return const_cast<FlatMap*>(this)->at(key); }

    // Inserts the entry unless the key is present; the entry of the key and whether it was inserted.
    std::pair<iterator, bool> emplace(const K& key, V value) {
        if (2 * (entries_.size() + 1) > slots_.size()) rehash(slotsFor(entries_.size() + 1));
        uint32_t* slot = probe(Key::view(key));
        if (*slot) return {entries_.begin() + (*slot - 1), false};
        entries_.emplace_back(key, std::move(value));
        *slot = static_cast<uint32_t>(entries_.size());
        return {entries_.end() - 1, true};
    }
    // The value of the key, inserted default-made at the end when absent; a present key keeps its place.
    V& operator[](const K& key) { return emplace(key, V()).first->second; }

private:
    // At most half the slots are used, so a probe ends soon at an empty one.
    static std::size_t slotsFor(std::size_t n) { return std::bit_ceil(std::max<std::size_t>(2 * n, 8)); }

    // The slot holding the key, or the empty slot where it would go; null while there is no table.
    uint32_t* probe(Lookup key) noexcept {
        if (slots_.empty()) return nullptr;
        std::size_t mask = slots_.size() - 1;
        // The multiplier spreads keys that differ only in their high bits (ids in steps of 1024).
        std::size_t i = static_cast<std::size_t>((Key::hash(key) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
        for (;; i = (i + 1) & mask) {
            uint32_t s = slots_[i];
            if (!s || Key::view(entries_[s - 1].first) == key) return &slots_[i];
        }
    }

    void rehash(std::size_t slotCount) {
        slots_.assign(slotCount, 0);
        for (std::size_t e = 0; e < entries_.size(); ++e) *probe(Key::view(entries_[e].first)) = static_cast<uint32_t>(e + 1);
    }

    std::vector<value_type> entries_;
    std::vector<uint32_t> slots_;  // entry position + 1; 0 for an empty slot
};

}  // namespace animation::_internal
