#pragma once
// Value types inside an rt::Dynamic (reflection, object vectors) travel as boxed copies: a Boxed<T> is an
// rt::Object that is also a T, registered under T's dotted name (rt::Boxable<T>, runtime/Convert.h). Its
// text is T's own toString() when T has one, else the object's.
#include <utility>

#include "runtime/Object.h"
#include "runtime/String.h"

namespace rt {

template <class T>
class Boxed final : public Object, public T {
public:
    template <class... A>
    explicit Boxed(A&&... args) : T(std::forward<A>(args)...) {}
    String toString() const override {
        if constexpr (requires(const T& t) { t.toString(); }) return T::toString();
        else return Object::toString();
    }
};

}  // namespace rt
