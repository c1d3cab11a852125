/*
 * Registers the command kinds by name in the same order as the Kind enumerators, so position and
 * value agree: CurveTo is 3 in both.
 */
#include "animation/AnimationShapeCommand.h"

#include "runtime/ClassBuilder.h"

namespace animation {

void AnimationShapeCommand::registerClass() {
    rt::registerEnum("animation.AnimationShapeCommand",
                     {rt::String("BeginBitmapFill"), rt::String("BeginFill"), rt::String("BeginGradientFill"),
                      rt::String("CurveTo"), rt::String("EndFill"), rt::String("LineStyle"), rt::String("LineTo"),
                      rt::String("MoveTo")});
}

}  // namespace animation
