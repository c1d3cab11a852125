/*
 * Supplies the traits that let the shared vector body keep doubles unconverted, and the element
 * class whose constructor can either share or copy a given array.
 */
#pragma once
// The typed vector of doubles; NaN matches nothing, 0 matches -0.
#include "kite/_Vector/TypedVector.h"

namespace kite::_Vector {

struct FloatTraits {
    using Elem = double;
    using Store = double;
    using Array = NativeArray<double>;
    using T = Elem;
    static T def() { return 0.0; }
    static T load(const Store& s) { return s; }
    static Store store(T v) { return v; }
    static bool equals(T a, T b) { return a == b; }
    static void appendText(std::string& out, T v);
    static std::vector<Store> copyItems(const Array& source);
};

class FloatVector final : public TypedVector<FloatVector, FloatTraits> {
public:
    // With copy false, a length above 0 resizes the caller's array too; with copy true the
    // caller's array stays as it was.
    explicit FloatVector(int32_t length = 0, bool fixed = false, rt::Ref<NativeArray<double>> array = nullptr, bool copy = false)
        : TypedVector(length, fixed, std::move(array), copy) {}

    static constexpr std::string_view className = "kite._Vector.FloatVector";
    static void registerClass();
};

extern template class TypedVector<FloatVector, FloatTraits>;

}  // namespace kite::_Vector
