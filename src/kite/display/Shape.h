#pragma once
// The lightweight drawing object: a plain display object with a drawing surface, no children, no input.
#include "kite/display/DisplayObject.h"

namespace kite::display {

class Shape : public DisplayObject {
public:
    Shape();
    ~Shape() override;
    // Made on first use, owned by this shape.
    Graphics& get_graphics();

    static void registerClass();
};

}  // namespace kite::display
