#pragma once
// Geometry values inside an rt::Dynamic (reflection, object vectors) travel as boxed copies (rt::Boxed).
// The conversions below teach the runtime's dynamic calls to box results and unbox arguments; a null or
// foreign value passed where a geometry value is required throws a TypeError. A pointer parameter (an argument that may be absent)
// reads null for null and points into the box itself, which lives as long as the call's arguments.
#include <optional>
#include <utility>

#include "kite/geom/ColorTransform.h"
#include "kite/geom/Matrix.h"
#include "kite/geom/Point.h"
#include "kite/geom/Rectangle.h"
#include "kite/geom/Vector3D.h"
#include "runtime/Boxed.h"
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
T unbox_(const rt::Dynamic& d, const char* className) {
    if (const T* v = unboxOrNull_<T>(d)) return *v;
    throwBadArgument_(d, className);
}

template <class T>
rt::Dynamic box_(const T& v) {
    return rt::box(v);
}

}  // namespace kite::geom

#define KITE_GEOM_BOXED_CONVERSIONS(T, NAME)                                                               \
    namespace rt {                                                                                         \
    template <>                                                                                            \
    inline T fromDynamic<T>(const Dynamic& d) { return kite::geom::unbox_<T>(d, NAME); }                   \
    template <>                                                                                            \
    inline const T* fromDynamic<const T*>(const Dynamic& d) { return kite::geom::unboxOrNull_<T>(d); }     \
    template <>                                                                                            \
    inline Dynamic toDynamic<T>(const T& v) { return kite::geom::box_(v); }                                \
    template <>                                                                                            \
    inline Dynamic toDynamic<std::optional<T>>(const std::optional<T>& v) {                                \
        return v ? kite::geom::box_(*v) : Dynamic();                                                       \
    }                                                                                                      \
    }

KITE_GEOM_BOXED_CONVERSIONS(kite::geom::Point, "kite.geom.Point")
KITE_GEOM_BOXED_CONVERSIONS(kite::geom::Rectangle, "kite.geom.Rectangle")
KITE_GEOM_BOXED_CONVERSIONS(kite::geom::Matrix, "kite.geom.Matrix")
KITE_GEOM_BOXED_CONVERSIONS(kite::geom::ColorTransform, "kite.geom.ColorTransform")
KITE_GEOM_BOXED_CONVERSIONS(kite::geom::Vector3D, "kite.geom.Vector3D")

#undef KITE_GEOM_BOXED_CONVERSIONS
