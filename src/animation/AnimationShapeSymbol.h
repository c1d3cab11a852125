#pragma once
// A vector drawing of the library. The first build replays the commands into a new Shape and keeps a
// private copy of the result; every later build copies that drawing.
#include <optional>

#include "animation/AnimationShapeCommand.h"
#include "animation/AnimationSymbol.h"
#include "animation/_internal/ShapeCommandList.h"

namespace kite::display {
class Graphics;
class Shape;
}  // namespace kite::display

namespace animation {

class AnimationShapeSymbol : public AnimationSymbol {
public:
    AnimationShapeSymbol();
    ~AnimationShapeSymbol() override;

    _internal::ShapeCommandList commands;  // empty once built
    rt::Ref<kite::display::Shape> rendered;  // null until built

    rt::Ref<kite::display::DisplayObject> createObject_(AnimationLibrary* library) override;

    // Calls lineStyle as a shape's LineStyle command asks: all absent without a thickness.
    static void applyLineStyle_(kite::display::Graphics& g, ShapeCommandView command);

    static void registerClass();
};

}  // namespace animation
