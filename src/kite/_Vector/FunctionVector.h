#pragma once
// The typed vector of function values or null; the same function, or the same method bound to the same object, match.
#include "kite/_Vector/TypedVector.h"
#include "runtime/Array.h"
#include "runtime/Function.h"

namespace kite::_Vector {

struct FunctionTraits {
    using Elem = rt::Dynamic;
    using Store = rt::Dynamic;
    using Array = rt::Array;
    using T = Elem;
    static T def() { return rt::Dynamic(); }
    static T load(const Store& s) { return s; }
    static Store store(const T& v) { return v; }
    static bool equals(const T& a, const T& b) { return rt::sameFunction(a, b); }
    static void appendText(std::string& out, const T& v);
    static std::vector<Store> copyItems(const Array& source);
};

class FunctionVector final : public TypedVector<FunctionVector, FunctionTraits> {
public:
    explicit FunctionVector(int32_t length = 0, bool fixed = false, rt::Ref<rt::Array> array = nullptr)
        : TypedVector(length, fixed, std::move(array), false) {}

    static constexpr std::string_view className = "kite._Vector.FunctionVector";
    static void registerClass();
};

extern template class TypedVector<FunctionVector, FunctionTraits>;

}  // namespace kite::_Vector
