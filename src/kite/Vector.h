#pragma once
// The typed vector that the framework names: kite::Vector<T> is a reference to the element class that
// T selects at compile time (bool, int32_t and double unboxed; function values; anything else as
// dynamic values). The facade's own operations live in kite::_Vector::Vector_Impl_.
#include "kite/_Vector/BoolVector.h"
#include "kite/_Vector/FloatVector.h"
#include "kite/_Vector/FunctionVector.h"
#include "kite/_Vector/IntVector.h"
#include "kite/_Vector/ObjectVector.h"

namespace kite::_Vector {
// Registers the element classes, their interface and the facade.
void registerClasses();
}  // namespace kite::_Vector

namespace kite {

// The element type of a vector of function values.
struct VectorFunction {};

template <class T>
struct VectorClass {
    using type = _Vector::ObjectVector;
};
template <>
struct VectorClass<bool> {
    using type = _Vector::BoolVector;
};
template <>
struct VectorClass<int32_t> {
    using type = _Vector::IntVector;
};
template <>
struct VectorClass<double> {
    using type = _Vector::FloatVector;
};
template <>
struct VectorClass<VectorFunction> {
    using type = _Vector::FunctionVector;
};

template <class T>
using Vector = rt::Ref<typename VectorClass<T>::type>;

}  // namespace kite

#include "kite/_Vector/Vector_Impl_.h"
