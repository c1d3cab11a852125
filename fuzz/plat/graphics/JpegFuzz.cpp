// The JPEG reader on any bytes (seeds: baseline, progressive, grey and CMYK files).
#include "ImageCodecFuzz.h"
#include "plat/graphics/_internal/JPEG.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::checkDecoder(&plat::graphics::_internal::JPEG::decodeBytes, data, size);
    return 0;
}
