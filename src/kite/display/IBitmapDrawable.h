#pragma once
// What the renderers and bitmap drawing ask of a source: its bounds under a matrix and the refresh of
// its transforms. Display objects and bitmap data answer it.
namespace kite::geom {
class Matrix;
class Rectangle;
}  // namespace kite::geom

namespace kite::display {

class IBitmapDrawable {
public:
    virtual ~IBitmapDrawable() = default;
    // Grows rect by the source's content bounds under matrix.
    virtual void getBounds_(geom::Rectangle& rect, const geom::Matrix& matrix) = 0;
    virtual void update_(bool transformOnly, bool updateChildren) = 0;
    // Recomputes the world and render transforms; an override replaces the local matrix.
    virtual void updateTransforms_(const geom::Matrix* overrideTransform) = 0;
};

}  // namespace kite::display
