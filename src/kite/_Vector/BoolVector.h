/*
 * Supplies the conversions between bool and byte that the shared vector body applies as elements
 * enter and leave storage, and the element class built on them.
 */
#pragma once
// The typed vector of bool, stored one byte each.
#include "kite/_Vector/TypedVector.h"

namespace kite::_Vector {

struct BoolTraits {
    using Elem = bool;
    using Store = uint8_t;
    using Array = NativeArray<bool>;
    using T = Elem;
    static T def() { return false; }
    // Any nonzero byte reads as true, so a 2 in an adopted array still matches a search for true.
    static T load(const Store& s) { return s != 0; }
    static Store store(T v) { return static_cast<uint8_t>(v ? 1 : 0); }
    static bool equals(T a, T b) { return a == b; }
    static void appendText(std::string& out, T v);
    static std::vector<Store> copyItems(const Array& source);
};

class BoolVector final : public TypedVector<BoolVector, BoolTraits> {
public:
    explicit BoolVector(int32_t length = 0, bool fixed = false, rt::Ref<NativeArray<bool>> array = nullptr)
        : TypedVector(length, fixed, std::move(array), false) {}

    static constexpr std::string_view className = "kite._Vector.BoolVector";
    static void registerClass();
};

extern template class TypedVector<BoolVector, BoolTraits>;

}  // namespace kite::_Vector
