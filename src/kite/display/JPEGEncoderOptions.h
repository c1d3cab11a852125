#pragma once
// Asks BitmapData.encode for JPEG at `quality` (80 unless given).
#include <cstdint>

#include "runtime/Object.h"
#include "runtime/String.h"

namespace kite::display {

class JPEGEncoderOptions : public rt::Object {
public:
    explicit JPEGEncoderOptions(int32_t quality = 80) : quality(quality) {}

    int32_t quality;

    rt::String toString() const override { return rt::String("JPEGEncoderOptions"); }

    static void registerClass();
};

}  // namespace kite::display
