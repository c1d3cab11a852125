/*
 * Gives a plain display object a drawing surface, built around the shape on the first request.
 */
#include "kite/display/Shape.h"

#include "kite/display/Graphics.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

Shape::Shape() { drawableType_ = 3; }

Shape::~Shape() = default;

Graphics& Shape::get_graphics() {
    // Later calls return the same surface, so what was drawn stays.
    if (!graphics_) graphics_ = rt::make<Graphics>(this);
    return *graphics_;
}

void Shape::registerClass() {
    rt::ClassBuilder<Shape, DisplayObject>("kite.display.Shape")
        .constructor<>()
        .property("graphics", &Shape::get_graphics, rt::listed)
        .method("get_graphics", &Shape::get_graphics);
}

}  // namespace kite::display
