#pragma once
// The known game input devices, and the objects told when one is added or removed. The stage calls the
// static handlers with the platform's gamepads; every GameInput ever made hears every device change.
#include <cstdint>
#include <vector>

#include "kite/ui/GameInputDevice.h"
#include "plat/ui/Gamepad.h"

namespace kite::ui {

class GameInput : public events::EventDispatcher {
public:
    GameInput();
    void constructed_() override;

    static bool isSupported;
    static int32_t numDevices;
    static std::vector<rt::Ref<GameInputDevice>> deviceList_;
    static std::vector<rt::Ref<GameInput>> instances_;
    // Gamepad (by identity) to device, in the order the devices became known.
    static std::vector<std::pair<rt::Ref<plat::ui::Gamepad>, rt::Ref<GameInputDevice>>> devices_;

    // A "deviceAdded" listener also hears every known device at once.
    void addEventListener(const rt::String& type, const events::EventListener& listener, bool useCapture = false,
                          int32_t priority = 0, bool useWeakReference = false) override;

    static rt::Ref<GameInputDevice> getDeviceAt(int32_t index);
    // The device of the gamepad, made (without "deviceAdded") when it has none; null for null.
    static rt::Ref<GameInputDevice> getDevice_(const rt::Ref<plat::ui::Gamepad>& gamepad);
    static void onGamepadConnect_(const rt::Ref<plat::ui::Gamepad>& gamepad);
    static void onGamepadDisconnect_(const rt::Ref<plat::ui::Gamepad>& gamepad);
    static void onGamepadAxisMove_(const rt::Ref<plat::ui::Gamepad>& gamepad, int32_t axis, double value);
    static void onGamepadButtonDown_(const rt::Ref<plat::ui::Gamepad>& gamepad, int32_t button);
    static void onGamepadButtonUp_(const rt::Ref<plat::ui::Gamepad>& gamepad, int32_t button);

    static void registerClass();
};

}  // namespace kite::ui
