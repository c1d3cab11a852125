#pragma once
// A growable array of dynamic values, shared by reference.
#include <vector>

#include "runtime/Dynamic.h"

namespace rt {

class Array : public Object {
public:
    Array() = default;
    explicit Array(std::vector<Dynamic> items) : items(std::move(items)) {}

    int32_t length() const noexcept { return static_cast<int32_t>(items.size()); }
    // The element at i, or null when i is outside the array.
    Dynamic get(int32_t i) const { return i >= 0 && i < length() ? items[i] : Dynamic(); }
    // Stores at i, growing the array with nulls when i is at or past its end; a negative i stores nothing.
    void set(int32_t i, Dynamic v);
    void push(Dynamic v) { items.push_back(std::move(v)); }
    String toString() const override;

    std::vector<Dynamic> items;
};

}  // namespace rt
