#pragma once
// A snapshot of a shader's inputs for one draw, as the vector rasteriser reads it: how many bitmap
// inputs there are, the bitmaps, and each one's wrap and filter codes (those of the GPU context's
// wrap and texture-filter enumerations). Only the fields the rasteriser reads are here; the hardware
// renderer's shader work fills in the rest.
#include <cstdint>
#include <vector>

#include "runtime/Object.h"

namespace kite::display {
class BitmapData;
}

namespace kite::display::_internal {

class ShaderBuffer : public rt::Object {
public:
    // Wrap codes: CLAMP 0, CLAMP_U_REPEAT_V 1, REPEAT 2, REPEAT_U_CLAMP_V 3.
    static constexpr int32_t WRAP_CLAMP = 0;
    // Filter codes: ANISOTROPIC16X 0, ANISOTROPIC2X 1, ANISOTROPIC4X 2, ANISOTROPIC8X 3, LINEAR 4, NEAREST 5.
    static constexpr int32_t FILTER_NEAREST = 5;

    int32_t inputCount = 0;
    std::vector<rt::Ref<BitmapData>> inputs;
    std::vector<int32_t> inputWrap;
    std::vector<int32_t> inputFilter;

    // Copies a graphics shader's inputs into the buffer; null (a shader of another kind) empties it.
    void update(const rt::Ref<rt::Object>& shader);

    static void registerClass();
};

}  // namespace kite::display::_internal
