/*
 * Rescales a point as a vector, formats it as text and registers the class with the runtime, so
 * code that looks members up by name reaches the same functions as C++ callers.
 */
#include "kite/geom/Point.h"

#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"

namespace kite::geom {

void Point::normalize(double length) noexcept {
    // The origin has no direction, and dividing by its length of 0 would turn both coordinates
    // into NaN.
    if (x == 0 && y == 0) return;
    // For (3, 4) and length 10 the factor is 10 / 5 = 2, giving (6, 8).
    double s = length / std::sqrt(x * x + y * y);
    x *= s;
    y *= s;
}

rt::String Point::toString() const {
    return rt::String("(x=" + rt::num::toText(x) + ", y=" + rt::num::toText(y) + ")");
}

}  // namespace kite::geom

namespace kite::geom {

void Point::registerClass() {
    // This name also stands in rt::Boxable<Point>; keep the two alike.
    rt::ClassBuilder<Point>("kite.geom.Point")
        .constructor<double, double>()
        .field("x", &Point::x)
        .field("y", &Point::y)
        .property("length", &Point::get_length, rt::accessors)
        .method("add", &Point::add)
        .method("subtract", &Point::subtract)
        .method("clone", &Point::clone)
        .method("copyFrom", &Point::copyFrom)
        .method("setTo", &Point::setTo)
        .method("offset", &Point::offset)
        .method("normalize", &Point::normalize)
        .method("equals", &Point::equals)
        .method("toString", &Point::toString)
        .staticMethod("distance", &Point::distance)
        .staticMethod("interpolate", &Point::interpolate)
        .staticMethod("polar", &Point::polar);
}

}  // namespace kite::geom
