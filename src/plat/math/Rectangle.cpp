/*
 * Implements the comparisons and set operations of the rectangle and registers it for use by name.
 * Edges are derived as x + width and y + height rather than stored, so each operation works them
 * out from the four fields. The operations that yield a rectangle build it in a local, copy it to
 * the optional result and also return it.
 */
#include "plat/math/Rectangle.h"

#include <algorithm>

#include "runtime/ClassBuilder.h"

namespace plat::math {

bool Rectangle::equals(const Rectangle* o) const {
    return o && x == o->x && y == o->y && width == o->width && height == o->height;
}

bool Rectangle::containsRect(const Rectangle& r) const {
    // A rectangle without area must lie clear of the edges: (0, 0, 10, 10) contains itself, but
    // not (0, 0, 0, 0), because 0 > 0 fails.
    if (r.width <= 0 || r.height <= 0)
        return r.x > x && r.y > y && x + width > r.x + r.width && y + height > r.y + r.height;
    return r.x >= x && r.y >= y && x + width >= r.x + r.width && y + height >= r.y + r.height;
}

bool Rectangle::intersects(const Rectangle& o) const {
    // The overlap on an axis runs from the larger start to the smaller end. A zero or negative
    // width in either rectangle puts x1 at or before x0, so it never intersects.
    double x0 = std::max(x, o.x), x1 = std::min(x + width, o.x + o.width);
    if (x0 >= x1) return false;
    double y0 = std::max(y, o.y), y1 = std::min(y + height, o.y + o.height);
    return y0 < y1;
}

Rectangle Rectangle::intersection(const Rectangle& o, Rectangle* result) const {
    Rectangle r;
    double x0 = std::max(x, o.x), x1 = std::min(x + width, o.x + o.width);
    double y0 = std::max(y, o.y), y1 = std::min(y + height, o.y + o.height);
    // r keeps its zeros unless both axes overlap: (0, 0, 10, 10) and (5, 5, 10, 10) give (5, 5, 5,
    // 5). Comparisons with NaN are false, so a NaN edge here counts as overlap and reaches the
    // result.
    if (!(x1 <= x0) && !(y1 <= y0)) r.setTo(x0, y0, x1 - x0, y1 - y0);
    if (result) *result = r;
    return r;
}

Rectangle Rectangle::union_(const Rectangle& o, Rectangle* result) const {
    Rectangle r;
    // This test comes first, so when both rectangles have a zero size the result is o, position
    // included.
    if (width == 0 || height == 0) {
        r = o;
    } else if (o.width == 0 || o.height == 0) {
        r = *this;
    } else {
        // The new origin is fixed first because the sizes are measured from it: (0, 0, 10, 10) and
        // (20, 5, 5, 5) give (0, 0, 25, 10).
        double x0 = std::min(x, o.x), y0 = std::min(y, o.y);
        r.setTo(x0, y0, std::max(x + width, o.x + o.width) - x0, std::max(y + height, o.y + o.height) - y0);
    }
    if (result) *result = r;
    return r;
}

void Rectangle::registerClass() {
    // The edge setters are not interchangeable with the fields. Setting left to 5 on x = 2, width
    // = 10 gives width 7 and keeps the right edge at 12, whereas writing x, or topLeft, moves the
    // rectangle with its size unchanged.
    rt::ClassBuilder<rt::Boxed<Rectangle>>("plat.math.Rectangle")
        .constructor<double, double, double, double>()
        .property("bottom", &Rectangle::get_bottom, &Rectangle::set_bottom)
        .property("bottomRight", &Rectangle::get_bottomRight, &Rectangle::set_bottomRight)
        .field("height", &Rectangle::height)
        .property("left", &Rectangle::get_left, &Rectangle::set_left)
        .property("right", &Rectangle::get_right, &Rectangle::set_right)
        .property("size", &Rectangle::get_size, &Rectangle::set_size)
        .property("top", &Rectangle::get_top, &Rectangle::set_top)
        .property("topLeft", &Rectangle::get_topLeft, &Rectangle::set_topLeft)
        .field("width", &Rectangle::width)
        .field("x", &Rectangle::x)
        .field("y", &Rectangle::y)
        .method("clone", &Rectangle::clone)
        .method("copyFrom", &Rectangle::copyFrom)
        .method("setTo", &Rectangle::setTo)
        .method("setEmpty", &Rectangle::setEmpty)
        .method("isEmpty", &Rectangle::isEmpty)
        .method("equals", &Rectangle::equals)
        .method("contains", &Rectangle::contains)
        .method("containsPoint", &Rectangle::containsPoint)
        .method("containsVector", &Rectangle::containsVector)
        .method("containsRect", &Rectangle::containsRect)
        .method("inflate", &Rectangle::inflate)
        .method("inflateVector", &Rectangle::inflateVector)
        .method("offset", &Rectangle::offset)
        .method("offsetVector", &Rectangle::offsetVector)
        .method("intersects", &Rectangle::intersects)
        .method("intersection", &Rectangle::intersection)
        .method("union", &Rectangle::union_)
        .method("__toclassicRectangle", [](rt::Object&, rt::Args) { return rt::Dynamic(); });
}

}  // namespace plat::math
