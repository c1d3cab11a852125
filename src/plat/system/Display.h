#pragma once
// A snapshot description of one display; System.getDisplay fills it, nothing updates it afterwards.
#include <vector>

#include "plat/system/DisplayMode.h"
#include "runtime/String.h"

namespace plat::system {

// The display's area in desktop pixels.
struct DisplayBounds {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

class Display : public rt::Object {
public:
    DisplayBounds bounds;
    rt::Ref<DisplayMode> currentMode;
    int32_t id = 0;
    double dpi = 0;
    rt::String name;
    std::vector<rt::Ref<DisplayMode>> supportedModes;

    static void registerClass();
};

}  // namespace plat::system
