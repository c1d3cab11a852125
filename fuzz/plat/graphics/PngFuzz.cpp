// The PNG reader on any bytes (seeds: PNG files of every colour type, bit depth and interlacing).
#include "ImageCodecFuzz.h"
#include "plat/_internal/format/PNG.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::checkDecoder(&plat::_internal::format::PNG::decodeBytes, data, size);
    return 0;
}
