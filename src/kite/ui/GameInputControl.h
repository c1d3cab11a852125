#pragma once
// One axis or button of a game input device; its value follows the controller, and each update
// dispatches "change".
#include "kite/events/EventDispatcher.h"

namespace kite::ui {

class GameInputDevice;

class GameInputControl : public events::EventDispatcher {
public:
    GameInputControl(GameInputDevice* device = nullptr, rt::String id = {}, double minValue = 0, double maxValue = 0,
                     double value = 0)
        : device(device), id(std::move(id)), maxValue(maxValue), minValue(minValue), value(value) {}

    GameInputDevice* device;  // the owner, which holds its controls
    rt::String id;
    double maxValue;
    double minValue;
    double value;

    static void registerClass();
};

}  // namespace kite::ui
