/*
 * Registers the four filter kinds by name, in the order of the Kind enumerators, starting with
 * BlurFilter.
 */
#include "animation/core/FilterType.h"

#include "runtime/ClassBuilder.h"

namespace animation::core {

void FilterType::registerClass() {
    rt::registerEnum("animation.core.FilterType",
                     {rt::String("BlurFilter"), rt::String("ColorMatrixFilter"), rt::String("DropShadowFilter"),
                      rt::String("GlowFilter")});
}

}  // namespace animation::core
