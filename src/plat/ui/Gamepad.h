#pragma once
// A connected game controller. The registry `devices` holds the connected ones by native id; the native
// loop connects and disconnects them and fires their signals.
#include <map>
#include <vector>

#include "plat/app/EventTypes.h"

namespace plat::ui {

class Gamepad : public rt::Object {
public:
    explicit Gamepad(int32_t id);

    bool connected = true;
    int32_t id = 0;
    rt::Ref<app::Event_plat_ui_GamepadAxis_Float_Void> onAxisMove;
    rt::Ref<app::Event_plat_ui_GamepadButton_Void> onButtonDown;
    rt::Ref<app::Event_plat_ui_GamepadButton_Void> onButtonUp;
    rt::Ref<app::Event_Void_Void> onDisconnect;

    rt::String get_guid();
    rt::String get_name();

    static std::map<int32_t, rt::Ref<Gamepad>> devices;
    static rt::Ref<app::Event_plat_ui_Gamepad_Void> onConnect;

    static void connect_(int32_t id);
    static void disconnect_(int32_t id);
    static void addMappings(const std::vector<rt::String>& mappings);

    static void registerClass();
};

}  // namespace plat::ui
