#pragma once
// A display mode: size, refresh rate and the native pixel format code, passed through unchanged.
#include <cstdint>

#include "runtime/Object.h"

namespace plat::system {

class DisplayMode : public rt::Object {
public:
    DisplayMode(int32_t width = 0, int32_t height = 0, int32_t refreshRate = 0, int32_t pixelFormat = 0)
        : height(height), pixelFormat(pixelFormat), refreshRate(refreshRate), width(width) {}

    int32_t height;
    int32_t pixelFormat;
    int32_t refreshRate;
    int32_t width;

    static void registerClass();
};

}  // namespace plat::system
