/*
 * Supplies the traits that let the shared vector body keep ints unconverted, with 0 filling new
 * positions, and the element class built on them.
 */
#pragma once
// The typed vector of 32-bit ints.
#include "kite/_Vector/TypedVector.h"

namespace kite::_Vector {

struct IntTraits {
    using Elem = int32_t;
    using Store = int32_t;
    using Array = NativeArray<int32_t>;
    using T = Elem;
    static T def() { return 0; }
    static T load(const Store& s) { return s; }
    static Store store(T v) { return v; }
    static bool equals(T a, T b) { return a == b; }
    static void appendText(std::string& out, T v);
    static std::vector<Store> copyItems(const Array& source);
};

class IntVector final : public TypedVector<IntVector, IntTraits> {
public:
    // A given array is shared, not copied, so a length above 0 resizes it for the caller as well.
    explicit IntVector(int32_t length = 0, bool fixed = false, rt::Ref<NativeArray<int32_t>> array = nullptr)
        : TypedVector(length, fixed, std::move(array), false) {}

    static constexpr std::string_view className = "kite._Vector.IntVector";
    static void registerClass();
};

extern template class TypedVector<IntVector, IntTraits>;

}  // namespace kite::_Vector
