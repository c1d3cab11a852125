#pragma once
// The math package's value types (Vector2, Vector4, Matrix3, Rectangle) inside an rt::Dynamic travel as
// boxed copies (rt::Boxed, rt::Boxable in each value's header); the runtime's conversions box results and
// unbox arguments. Helpers for the adapters that read arguments by hand.
#include <cstddef>
#include <optional>
#include <utility>

#include "plat/math/Matrix3.h"
#include "plat/math/Rectangle.h"
#include "plat/math/Vector2.h"
#include "plat/math/Vector4.h"
#include "runtime/Boxed.h"
#include "runtime/Convert.h"
#include "runtime/Function.h"
#include "runtime/Thrown.h"

namespace plat::math {

// The box an argument holds, or null.
template <class T>
T* boxedOrNull(const rt::Dynamic& d) {
    return rt::unboxOrNull<T>(d);
}

// The box an argument holds; throws the bad-argument error for null or another type.
template <class T>
T& boxed(const rt::Dynamic& d) {
    return rt::unbox<T>(d);
}

// Argument i as a number, or `fallback` when it is missing or null.
inline double numberOr(rt::Args a, std::size_t i, double fallback) {
    rt::Dynamic v = rt::arg(a, i);
    return v.isNull() ? fallback : v.toNumber();
}

}  // namespace plat::math
