#pragma once
// Asks BitmapData.encode for PNG. `fastCompression` is kept for callers; the encoder does not read it.
#include "runtime/Object.h"
#include "runtime/String.h"

namespace kite::display {

class PNGEncoderOptions : public rt::Object {
public:
    explicit PNGEncoderOptions(bool fastCompression = false) : fastCompression(fastCompression) {}

    bool fastCompression;

    rt::String toString() const override { return rt::String("PNGEncoderOptions"); }

    static void registerClass();
};

}  // namespace kite::display
