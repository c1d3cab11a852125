/*
 * Supplies the traits that let the shared vector body hold dynamic values as they are, with the
 * empty dynamic value as default, and the element class built on them.
 */
#pragma once
// The typed vector of any value; loose equality: numbers by value, strings by content, objects by identity.
#include "kite/_Vector/TypedVector.h"
#include "runtime/Array.h"

namespace kite::_Vector {

struct ObjectTraits {
    using Elem = rt::Dynamic;
    using Store = rt::Dynamic;
    using Array = rt::Array;
    using T = Elem;
    static T def() { return rt::Dynamic(); }
    static T load(const Store& s) { return s; }
    static Store store(const T& v) { return v; }
    static bool equals(const T& a, const T& b) { return a == b; }
    static void appendText(std::string& out, const T& v);
    static std::vector<Store> copyItems(const Array& source);
};

class ObjectVector final : public TypedVector<ObjectVector, ObjectTraits> {
public:
    // With copy true the vector gets its own list, but the copied dynamic values still refer to
    // the same objects.
    explicit ObjectVector(int32_t length = 0, bool fixed = false, rt::Ref<rt::Array> array = nullptr, bool copy = false)
        : TypedVector(length, fixed, std::move(array), copy) {}

    static constexpr std::string_view className = "kite._Vector.ObjectVector";
    static void registerClass();
};

extern template class TypedVector<ObjectVector, ObjectTraits>;

}  // namespace kite::_Vector
