#pragma once
// A growable array of unboxed values, shared by reference: the element array that a bool, int or float
// vector adopts from its caller. Bools are stored one byte each.
#include <cstdint>
#include <type_traits>
#include <vector>

#include "runtime/Object.h"

namespace kite::_Vector {

template <class T>
class NativeArray final : public rt::Object {
public:
    using Store = std::conditional_t<std::is_same_v<T, bool>, uint8_t, T>;
    NativeArray() = default;
    explicit NativeArray(std::vector<Store> items) : items(std::move(items)) {}
    NativeArray(std::initializer_list<T> values) {
        items.reserve(values.size());
        for (const T& v : values) items.push_back(static_cast<Store>(v));
    }
    int32_t length() const noexcept { return static_cast<int32_t>(items.size()); }

    std::vector<Store> items;
};

}  // namespace kite::_Vector
