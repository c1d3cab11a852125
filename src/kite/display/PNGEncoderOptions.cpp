/*
 * Registers the PNG options with the runtime under their public name, with fastCompression false
 * when it is left out.
 */
#include "kite/display/PNGEncoderOptions.h"

#include "runtime/ClassBuilder.h"

namespace kite::display {

void PNGEncoderOptions::registerClass() {
    rt::ClassBuilder<PNGEncoderOptions>("kite.display.PNGEncoderOptions")
        .constructor<bool>(rt::defaults(false))
        .field("fastCompression", &PNGEncoderOptions::fastCompression);
}

}  // namespace kite::display
