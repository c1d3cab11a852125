/*
 * Gives blend factors small integer codes and converts between a code and its text through one
 * table whose order matches the constants, so setBlendFactors can take a code while callers may
 * hold a name.
 */
#pragma once
// The source and destination factors of blending.
#include "kite/display3D/_internal/EnumCodes.h"

namespace kite::display3D {

struct Context3DBlendFactor {
    static constexpr int32_t DESTINATION_ALPHA = 0;
    static constexpr int32_t DESTINATION_COLOR = 1;
    static constexpr int32_t ONE = 2;
    static constexpr int32_t ONE_MINUS_DESTINATION_ALPHA = 3;
    static constexpr int32_t ONE_MINUS_DESTINATION_COLOR = 4;
    static constexpr int32_t ONE_MINUS_SOURCE_ALPHA = 5;
    static constexpr int32_t ONE_MINUS_SOURCE_COLOR = 6;
    static constexpr int32_t SOURCE_ALPHA = 7;
    static constexpr int32_t SOURCE_COLOR = 8;
    static constexpr int32_t ZERO = 9;

    static constexpr std::string_view names[] = {"DESTINATION_ALPHA", "DESTINATION_COLOR", "ONE", "ONE_MINUS_DESTINATION_ALPHA", "ONE_MINUS_DESTINATION_COLOR", "ONE_MINUS_SOURCE_ALPHA", "ONE_MINUS_SOURCE_COLOR", "SOURCE_ALPHA", "SOURCE_COLOR", "ZERO"};
    // A string's position is its constant's value: "one" sits at index 2 and ONE is 2. A factor
    // inserted in the middle shifts the later ones, so constants, names and strings have to change
    // together.
    static constexpr std::string_view strings[] = {"destinationAlpha", "destinationColor", "one", "oneMinusDestinationAlpha", "oneMinusDestinationColor", "oneMinusSourceAlpha", "oneMinusSourceColor", "sourceAlpha", "sourceColor", "zero"};

    static std::optional<int32_t> fromString(const rt::String& text) { return _internal::codeOfName(strings, text); }
    static rt::String toString(_internal::Code value) { return _internal::nameOfCode(strings, value); }
};

}  // namespace kite::display3D
