/*
 * Registers the JPEG options for use by name, repeating the constructor's default of 80, so the
 * two must agree.
 */
#include "kite/display/JPEGEncoderOptions.h"

#include "runtime/ClassBuilder.h"

namespace kite::display {

void JPEGEncoderOptions::registerClass() {
    rt::ClassBuilder<JPEGEncoderOptions>("kite.display.JPEGEncoderOptions")
        .constructor<int32_t>(rt::defaults(int32_t(80)))
        .field("quality", &JPEGEncoderOptions::quality);
}

}  // namespace kite::display
