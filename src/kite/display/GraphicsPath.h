#pragma once
// A path as step codes (1 move, 2 line, 3 curve, 4 wide move, 5 wide line, 6 cubic curve) and their
// coordinates back to back, with a winding rule. The appenders create the vectors when they are null;
// the shape builders turn rectangles, circles, ellipses and rounded rectangles into steps.
#include <optional>

#include "kite/display/IGraphicsPath.h"
#include "kite/display/_internal/DrawCommandBuffer.h"

namespace kite::display {

class GraphicsPath : public IGraphicsPath {
public:
    explicit GraphicsPath(_internal::IntVectorRef commands = nullptr, _internal::FloatVectorRef data = nullptr,
                          std::optional<int32_t> winding = 0)
        : IGraphicsPath(3), commands(std::move(commands)), data(std::move(data)), winding(winding) {}

    _internal::IntVectorRef commands;
    _internal::FloatVectorRef data;
    std::optional<int32_t> winding;

    static constexpr double SIN45 = 0.7071067811865476;
    static constexpr double TAN22 = 0.41421356237309503;

    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void curveTo(double controlX, double controlY, double anchorX, double anchorY);
    void cubicCurveTo(double controlX1, double controlY1, double controlX2, double controlY2, double anchorX,
                      double anchorY);
    void wideMoveTo(double x, double y) { moveTo(x, y); }
    void wideLineTo(double x, double y) { lineTo(x, y); }

    void drawRect_(double x, double y, double width, double height);
    void drawCircle_(double x, double y, double radius);
    void drawEllipse_(double x, double y, double width, double height);
    void drawRoundRect_(double x, double y, double width, double height, double ellipseWidth, double ellipseHeight);

    static void registerClass();

private:
    void step(int32_t code, std::initializer_list<double> values);
};

}  // namespace kite::display
