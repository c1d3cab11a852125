#pragma once
// One drawing command of a shape or glyph outline: the constructor and its parameters by position, as
// the reader converted them (coordinates in pixels; the line style's and the gradient's codes raw).
#include <cstdint>
#include <vector>

#include "runtime/Dynamic.h"

namespace animation {

struct AnimationShapeCommand {
    enum Kind : int32_t { BeginBitmapFill, BeginFill, BeginGradientFill, CurveTo, EndFill, LineStyle, LineTo, MoveTo };
    Kind kind = EndFill;
    std::vector<rt::Dynamic> params;

    rt::Dynamic param(std::size_t i) const { return i < params.size() ? params[i] : rt::Dynamic(); }
    double number(std::size_t i) const { return param(i).toNumber(); }
    static void registerClass();
};

using ShapeCommands = std::vector<AnimationShapeCommand>;

}  // namespace animation
