#pragma once
// The math package's value types (Vector2, Vector4, Matrix3, Rectangle) inside an rt::Dynamic travel as
// boxed copies (rt::Boxed). The conversions below let the runtime's reflection box results and unbox
// arguments: a null or foreign value where a value is required throws "Invalid argument"; a pointer
// parameter (an optional result) reads null for null and points into the argument's own box, so what the
// call writes there shows in the caller's box. Include only in .cpp files that register or call by name.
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
    return const_cast<T*>(rt::unboxOrNull<T>(d));
}

// The box an argument holds; throws "Invalid argument" for null or another type.
template <class T>
T& boxed(const rt::Dynamic& d) {
    T* v = boxedOrNull<T>(d);
    if (!v) rt::throwValue(rt::String("Invalid argument"));
    return *v;
}

// Argument i as a number, or `fallback` when it is missing or null.
inline double numberOr(rt::Args a, std::size_t i, double fallback) {
    rt::Dynamic v = rt::arg(a, i);
    return v.isNull() ? fallback : v.toNumber();
}

}  // namespace plat::math

// rt::Boxed<T> writes its text through T::toString, which Vector2 and Rectangle do not have: their boxes
// keep the object's own text.
#define PLAT_MATH_BOX_WITHOUT_TEXT(T)                                                                      \
    namespace rt {                                                                                         \
    template <>                                                                                            \
    class Boxed<T> final : public Object, public T {                                                       \
    public:                                                                                                \
        template <class... A>                                                                              \
        explicit Boxed(A&&... args) : T(std::forward<A>(args)...) {}                                       \
    };                                                                                                     \
    }

PLAT_MATH_BOX_WITHOUT_TEXT(plat::math::Vector2)
PLAT_MATH_BOX_WITHOUT_TEXT(plat::math::Rectangle)

#undef PLAT_MATH_BOX_WITHOUT_TEXT

#define PLAT_MATH_BOXED_CONVERSIONS(T)                                                                     \
    namespace rt {                                                                                         \
    template <>                                                                                            \
    inline T fromDynamic<T>(const Dynamic& d) { return plat::math::boxed<T>(d); }                          \
    template <>                                                                                            \
    inline T* fromDynamic<T*>(const Dynamic& d) { return plat::math::boxedOrNull<T>(d); }                  \
    template <>                                                                                            \
    inline const T* fromDynamic<const T*>(const Dynamic& d) { return plat::math::boxedOrNull<T>(d); }      \
    template <>                                                                                            \
    inline Dynamic toDynamic<T>(const T& v) { return rt::box(v); }                                         \
    template <>                                                                                            \
    inline Dynamic toDynamic<std::optional<T>>(const std::optional<T>& v) { return v ? rt::box(*v) : Dynamic(); } \
    }

PLAT_MATH_BOXED_CONVERSIONS(plat::math::Vector2)
PLAT_MATH_BOXED_CONVERSIONS(plat::math::Vector4)
PLAT_MATH_BOXED_CONVERSIONS(plat::math::Matrix3)
PLAT_MATH_BOXED_CONVERSIONS(plat::math::Rectangle)

#undef PLAT_MATH_BOXED_CONVERSIONS
