/*
 * Names the direction values and registers the constants and helpers with the runtime; it holds no
 * state, since a direction is a plain integer passed to static functions.
 */
#include "kite/text/_internal/TextDirection.h"

#include "runtime/ClassBuilder.h"

namespace kite::text::_internal {

rt::String TextDirection::toString(int32_t d) {
    switch (d) {
        case LEFT_TO_RIGHT: return rt::String("leftToRight");
        case RIGHT_TO_LEFT: return rt::String("rightToLeft");
        case TOP_TO_BOTTOM: return rt::String("topToBottom");
        case BOTTOM_TO_TOP: return rt::String("bottomToTop");
        // INVALID lands here too, so 0 and an unknown value such as 3 both give the empty string.
        default: return rt::String("");
    }
}

void TextDirection::registerClass() {
    // The four predicates are registered under get_ names but still take the direction as an
    // argument, so they are static calls, not properties of an instance.
    rt::ClassBuilder<TextDirection>("kite.text._internal._TextDirection.TextDirection_Impl_")
        .staticConstant("INVALID", INVALID)
        .staticConstant("LEFT_TO_RIGHT", LEFT_TO_RIGHT)
        .staticConstant("RIGHT_TO_LEFT", RIGHT_TO_LEFT)
        .staticConstant("TOP_TO_BOTTOM", TOP_TO_BOTTOM)
        .staticConstant("BOTTOM_TO_TOP", BOTTOM_TO_TOP)
        .staticMethod("get_forward", &TextDirection::forward)
        .staticMethod("get_backward", &TextDirection::backward)
        .staticMethod("get_horizontal", &TextDirection::horizontal)
        .staticMethod("get_vertical", &TextDirection::vertical)
        .staticMethod("toHBDirection", &TextDirection::toHBDirection)
        .staticMethod("toString", &TextDirection::toString);
}

}  // namespace kite::text::_internal
