#pragma once
// The vector drawing surface of a display object, as far as the display list needs it: solid fills of
// rectangles, their bounds, the point test (bounding box, or the filled shape through cairo with the
// even-odd rule), the read-back of the drawing and the release of cached drawing state.
#include <cstdint>
#include <vector>

#include "kite/geom/Rectangle.h"
#include "runtime/Object.h"

namespace rt {
class Array;
}

namespace kite::display {

class DisplayObject;

class Graphics : public rt::Object {
public:
    // The owner stores the surface in its graphics_ and outlives it in that use.
    explicit Graphics(DisplayObject* owner);

    DisplayObject* owner_;  // not owned; the owner clears it when it goes
    bool dirty_ = false;
    bool transformDirty_ = false;

    // Starts a solid fill of the colour 0xRRGGBB at the alpha; later rectangles belong to it.
    void beginFill(int32_t color = 0, double alpha = 1);
    // Adds the rectangle to the current fill (a fill of black opens when none is open).
    void drawRect(double x, double y, double width, double height);
    // Drops the drawing.
    void clear();

    // Grows rect by the drawing's bounds under matrix; nothing when there is no drawing.
    void getBounds_(geom::Rectangle& rect, const geom::Matrix& matrix) const;
    // Whether the stage point (x, y) hits the drawing drawn under matrix: inside the bounds, and with
    // shapeFlag inside a filled shape.
    bool hitTest_(double x, double y, bool shapeFlag, const geom::Matrix& matrix) const;
    // Appends one record per fill (its colour) to the list.
    void readGraphicsData_(rt::Array& graphicsData) const;
    // Marks the owner's render-parent chain and the drawing for a rebuild when there is a drawing.
    void cleanup_();

    static void registerClass();

private:
    struct Fill {
        int32_t color;
        double alpha;
        std::vector<geom::Rectangle> rects;
    };
    std::vector<Fill> fills_;
    geom::Rectangle bounds_;
    bool hasBounds_ = false;
};

}  // namespace kite::display
