#pragma once
// Geometry values inside an rt::Dynamic travel as boxed copies (rt::Boxed, rt::Boxable in each value's
// header); the runtime's conversions box results and unbox arguments.
#include "kite/geom/ColorTransform.h"
#include "kite/geom/Matrix.h"
#include "kite/geom/Point.h"
#include "kite/geom/Rectangle.h"
#include "kite/geom/Vector3D.h"
#include "runtime/Convert.h"

namespace kite::geom {

using rt::Boxed;

// Throws the TypeError of a null or mistyped geometry argument.
[[noreturn]] void throwBadArgument_(const rt::Dynamic& value, const char* className);

template <class T>
const T* unboxOrNull_(const rt::Dynamic& d) {
    return rt::unboxOrNull<T>(d);
}

template <class T>
T unbox_(const rt::Dynamic& d, const char*) {
    return rt::unbox<T>(d);
}

template <class T>
rt::Dynamic box_(const T& v) {
    return rt::box(v);
}

}  // namespace kite::geom
