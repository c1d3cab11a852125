#pragma once
// A growable array of unboxed values, shared by reference: the element array that a bool, int or float
// vector adopts from its caller. Bools are stored one byte each.
#include <cstdint>
#include <type_traits>
#include <vector>

#include "runtime/ByNameTraits.h"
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

// By name a native array is an array of its values (null for none). It is read from an array of numbers
// (ints by saturating truncation, bools by truth) or from a native array of its own kind, kept as it is;
// anything else reads null.
template <class T>
struct rt::ByNameValue<rt::Ref<kite::_Vector::NativeArray<T>>> {
    static rt::Ref<kite::_Vector::NativeArray<T>> from(const rt::Dynamic& v);
    static rt::Dynamic to(const rt::Ref<kite::_Vector::NativeArray<T>>& a);
    static constexpr bool copied = false;
};
