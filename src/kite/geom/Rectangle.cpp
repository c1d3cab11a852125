/*
 * Tests, combines and resizes rectangles by their edges, working out right and bottom from corner
 * plus size because only those are stored. intersects and intersection find the overlap in the
 * same way and must agree on what counts as touching. intersection and unionWith return new
 * rectangles, while expand_ and contract_ change this one in place. The notion of empty differs
 * between methods: an extent of 0 or less, either extent exactly 0, or both exactly 0.
 */
#include "kite/geom/Rectangle.h"

#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"

namespace kite::geom {

bool Rectangle::containsRect(const Rectangle& r) const noexcept {
    double right = x + width, bottom = y + height, rRight = r.x + r.width, rBottom = r.y + r.height;
    // Within (0, 0, 10, 10), a rectangle (0, 0, 1, 1) is contained but (0, 0, 0, 0) is not,
    // because an empty one on the edge fails the strict test.
    if (r.width <= 0 || r.height <= 0) return r.x > x && r.y > y && right > rRight && bottom > rBottom;
    return r.x >= x && r.y >= y && right >= rRight && bottom >= rBottom;
}

bool Rectangle::intersects(const Rectangle& r) const noexcept {
    double x0 = x < r.x ? r.x : x;
    double x1 = get_right() > r.get_right() ? r.get_right() : get_right();
    // The overlap runs from the larger left edge to the smaller right edge. Spans 0..10 and 10..20
    // give x0 = x1 = 10, so they do not intersect.
    if (x0 >= x1) return false;
    double y0 = y < r.y ? r.y : y;
    double y1 = get_bottom() > r.get_bottom() ? r.get_bottom() : get_bottom();
    return y0 < y1;
}

// Spans 0..10 and 6..14 give x = 6 and width 4. Without overlap the result is all zeros, so it
// says nothing about where the rectangles were.
Rectangle Rectangle::intersection(const Rectangle& r) const noexcept {
    double x0 = x < r.x ? r.x : x;
    double x1 = get_right() > r.get_right() ? r.get_right() : get_right();
    if (x1 <= x0) return {};
    double y0 = y < r.y ? r.y : y;
    double y1 = get_bottom() > r.get_bottom() ? r.get_bottom() : get_bottom();
    if (y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

Rectangle Rectangle::unionWith(const Rectangle& r) const noexcept {
    // An empty side is left out altogether, so its position does not stretch the result; if both
    // are empty, r is returned. Otherwise the result also covers the gap: spans 0..10 and 20..25
    // give 0..25.
    if (width == 0 || height == 0) return r;
    if (r.width == 0 || r.height == 0) return *this;
    double x0 = x > r.x ? r.x : x;
    double y0 = y > r.y ? r.y : y;
    double x1 = get_right() < r.get_right() ? r.get_right() : get_right();
    double y1 = get_bottom() < r.get_bottom() ? r.get_bottom() : get_bottom();
    return {x0, y0, x1 - x0, y1 - y0};
}

rt::String Rectangle::toString() const {
    using rt::num::toText;
    return rt::String("(x=" + toText(x) + ", y=" + toText(y) + ", width=" + toText(width) +
                      ", height=" + toText(height) + ")");
}

void Rectangle::expand_(double a, double b, double c, double d) noexcept {
    // Both extents must be 0 for the area to replace the rectangle. One with a single zero extent
    // still counts and grows from its own position.
    if (width == 0 && height == 0) {
        setTo(a, b, c, d);
        return;
    }
    // The old far edges have to be saved before x and y move, because get_right and get_bottom
    // depend on them.
    double right = x + width, bottom = y + height;
    if (x > a) {
        x = a;
        width = right - a;
    }
    if (y > b) {
        y = b;
        height = bottom - b;
    }
    // Uses x as already moved above. Growing 5..10 to include 0..20 first gives x = 0 and width
    // 10, then width 0 + 20 - 0 = 20.
    if (a + c > right) width = a + c - x;
    if (b + d > bottom) height = b + d - y;
}

void Rectangle::contract_(double a, double b, double c, double d) noexcept {
    if (width == 0 && height == 0) return;
    double ox = a > x ? a - x : 0;
    double oy = b > y ? b - y : 0;
    double right = x + width, bottom = y + height;
    // The far-edge corrections are 0 or negative, the near-edge ones 0 or positive. Clipping 0..10
    // to 4..8 gives ox = 4 and ow = -2, so x = 4 and width = 10 - 2 - 4 = 4. Clipping it to 20..30
    // gives width -10.
    double ow = right > a + c ? a + c - right : 0;
    double oh = bottom > b + d ? b + d - bottom : 0;
    x += ox;
    y += oy;
    width += ow - ox;
    height += oh - oy;
}

}  // namespace kite::geom

namespace kite::geom {

void Rectangle::registerClass() {
    // Some names differ from the C++ ones: "union" is a keyword and maps to unionWith, and the
    // methods ending in an underscore get two leading ones instead.
    rt::ClassBuilder<Rectangle>("kite.geom.Rectangle")
        .constructor<double, double, double, double>()
        .field("height", &Rectangle::height)
        .field("width", &Rectangle::width)
        .field("x", &Rectangle::x)
        .field("y", &Rectangle::y)
        .property("left", &Rectangle::get_left, &Rectangle::set_left)
        .property("top", &Rectangle::get_top, &Rectangle::set_top)
        .property("right", &Rectangle::get_right, &Rectangle::set_right)
        .property("bottom", &Rectangle::get_bottom, &Rectangle::set_bottom)
        .property("topLeft", &Rectangle::get_topLeft, &Rectangle::set_topLeft)
        .property("bottomRight", &Rectangle::get_bottomRight, &Rectangle::set_bottomRight)
        .property("size", &Rectangle::get_size, &Rectangle::set_size)
        .method("clone", &Rectangle::clone)
        .method("copyFrom", &Rectangle::copyFrom)
        .method("setTo", &Rectangle::setTo)
        .method("setEmpty", &Rectangle::setEmpty)
        .method("isEmpty", &Rectangle::isEmpty)
        .method("contains", &Rectangle::contains)
        .method("containsPoint", &Rectangle::containsPoint)
        .method("containsRect", &Rectangle::containsRect)
        .method("intersects", &Rectangle::intersects)
        .method("intersection", &Rectangle::intersection)
        .method("union", &Rectangle::unionWith)
        .method("offset", &Rectangle::offset)
        .method("offsetPoint", &Rectangle::offsetPoint)
        .method("inflate", &Rectangle::inflate)
        .method("inflatePoint", &Rectangle::inflatePoint)
        .method("toString", &Rectangle::toString)
        .method("__expand", &Rectangle::expand_)
        .method("__contract", &Rectangle::contract_)
        .method("__transform", &Rectangle::transform_)
        // equals is true for the very same box, so it compares the boxes rather than copies.
        .method("equals", &Rectangle::equals);
}

}  // namespace kite::geom
