#pragma once
// The cursor shapes a window can show; an absent cursor (std::nullopt) hides the pointer.
#include <cstdint>

namespace plat::ui {

enum class MouseCursor : int32_t {
    ARROW = 0,
    CROSSHAIR = 1,
    DEFAULT = 2,
    MOVE = 3,
    POINTER = 4,
    RESIZE_NESW = 5,
    RESIZE_NS = 6,
    RESIZE_NWSE = 7,
    RESIZE_WE = 8,
    TEXT = 9,
    WAIT = 10,
    WAIT_ARROW = 11,
    CUSTOM = 12,
};

void registerMouseEnums();

}  // namespace plat::ui
