/*
 * Builds a path record step by step, each appender adding one code and its coordinates through
 * step. The shape builders use only those appenders, and circles and ellipses are passed on as
 * rounded rectangles whose corners meet.
 */
#include "kite/display/GraphicsPath.h"

#include "kite/Vector.h"

namespace kite::display {

// Codes and coordinates are separate lists with no lengths stored, so the number of values must
// fit the code: two for a move or line, four for a curve, six for a cubic.
void GraphicsPath::step(int32_t code, std::initializer_list<double> values) {
    if (!commands) commands = rt::make<_Vector::IntVector>();
    if (!data) data = rt::make<_Vector::FloatVector>();
    commands->push(code);
    for (double v : values) data->push(v);
}

void GraphicsPath::moveTo(double x, double y) { step(1, {x, y}); }
void GraphicsPath::lineTo(double x, double y) { step(2, {x, y}); }
void GraphicsPath::curveTo(double controlX, double controlY, double anchorX, double anchorY) {
    step(3, {controlX, controlY, anchorX, anchorY});
}
void GraphicsPath::cubicCurveTo(double controlX1, double controlY1, double controlX2, double controlY2, double anchorX,
                                double anchorY) {
    step(6, {controlX1, controlY1, controlX2, controlY2, anchorX, anchorY});
}

void GraphicsPath::drawRect_(double x, double y, double width, double height) {
    moveTo(x, y);
    lineTo(x + width, y);
    lineTo(x + width, y + height);
    lineTo(x, y + height);
    lineTo(x, y);
}

void GraphicsPath::drawCircle_(double x, double y, double radius) {
    // A radius of 10 gives a 20 by 20 box with corner radii of 10, so the straight edges shrink to
    // zero length.
    drawRoundRect_(x - radius, y - radius, radius * 2, radius * 2, radius * 2, radius * 2);
}

void GraphicsPath::drawEllipse_(double x, double y, double width, double height) {
    drawRoundRect_(x, y, width, height, width, height);
}

void GraphicsPath::drawRoundRect_(double x, double y, double width, double height, double ellipseWidth,
                                  double ellipseHeight) {
    // Each corner is two quadratic segments meeting at the 45° point of the corner's quarter ellipse.
    double rx = std::min(width / 2, ellipseWidth / 2), ry = std::min(height / 2, ellipseHeight / 2);
    double xe = x + width, ye = y + height;
    // Offsets from the box edge to the 45° point and to the control points. With rx = 10, cx1 is
    // about -2.93 and cx2 about -5.86.
    double cx1 = rx * SIN45 - rx, cx2 = rx * TAN22 - rx, cy1 = ry * SIN45 - ry, cy2 = ry * TAN22 - ry;
    moveTo(xe, ye - ry);
    curveTo(xe, ye + cy2, xe + cx1, ye + cy1);
    curveTo(xe + cx2, ye, xe - rx, ye);
    lineTo(x + rx, ye);
    curveTo(x - cx2, ye, x - cx1, ye + cy1);
    curveTo(x, ye + cy2, x, ye - ry);
    lineTo(x, y + ry);
    curveTo(x, y - cy2, x - cx1, y - cy1);
    curveTo(x - cx2, y, x + rx, y);
    lineTo(xe - rx, y);
    curveTo(xe + cx2, y, xe + cx1, y - cy1);
    curveTo(xe, y - cy2, xe, y + ry);
    lineTo(xe, ye - ry);
}

}  // namespace kite::display
