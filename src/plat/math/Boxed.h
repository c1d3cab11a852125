#pragma once
// A value of the math package as an object: how a plain value (a Vector2, a Rectangle, a Matrix3, ...)
// travels inside an rt::Dynamic, through reflection or a list of dynamic values. The box holds a copy.
#include "runtime/Object.h"
#include "runtime/String.h"

namespace plat::math {

template <class T>
class Boxed final : public rt::Object {
public:
    T value;

    Boxed() = default;
    explicit Boxed(const T& v) : value(v) {}

    rt::String toString() const override {
        if constexpr (requires(const T& t) { t.toString(); }) return value.toString();
        else return rt::Object::toString();
    }
};

}  // namespace plat::math
