// The PNG reader on any bytes (seeds: PNG files of every colour type, bit depth and interlacing).
#include "ImageCodecFuzz.h"
#include "plat/graphics/_internal/PNG.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::checkDecoder(&plat::graphics::_internal::PNG::decodeBytes, data, size);
    return 0;
}
