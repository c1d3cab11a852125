#pragma once
// Value types inside an rt::Dynamic (reflection, object vectors) travel as boxed copies: a Boxed<T> is an
// rt::Object that is also a T, registered under T's dotted name.
#include <utility>

#include "runtime/Dynamic.h"

namespace rt {

template <class T>
class Boxed final : public Object, public T {
public:
    template <class... A>
    explicit Boxed(A&&... args) : T(std::forward<A>(args)...) {}
    String toString() const override { return T::toString(); }
};

// The boxed value of d, or null when d holds no T.
template <class T>
const T* unboxOrNull(const Dynamic& d) {
    return dynamic_cast<const Boxed<T>*>(d.asObject());
}

template <class T>
Dynamic box(const T& v) {
    return Dynamic(make<Boxed<T>>(v));
}

}  // namespace rt
