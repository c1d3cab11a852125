/*
 * Declares the joystick object: its identity, per-device signals and native queries, beside the
 * static registry that connect_ and disconnect_ maintain.
 */
#pragma once
// A connected joystick (a device without a game-controller mapping). Registry and signals as Gamepad.
#include <map>

#include "plat/app/EventTypes.h"

namespace plat::ui {

class Joystick : public rt::Object {
public:
    explicit Joystick(int32_t id);

    // True from construction; disconnect_ sets it to false and nothing here sets it back, since a
    // reconnect makes a new object.
    bool connected = true;
    // Key in devices and the argument of the native queries.
    int32_t id = 0;
    rt::Ref<app::Event_Int_Float_Void> onAxisMove;
    rt::Ref<app::Event_Int_Void> onButtonDown;
    rt::Ref<app::Event_Int_Void> onButtonUp;
    rt::Ref<app::Event_Void_Void> onDisconnect;
    rt::Ref<app::Event_Int_plat_ui_JoystickHatPosition_Void> onHatMove;
    rt::Ref<app::Event_Int_Float_Float_Void> onTrackballMove;

    rt::String get_guid();
    rt::String get_name();
    int32_t get_numAxes();
    int32_t get_numButtons();
    int32_t get_numHats();
    int32_t get_numTrackballs();

    // Holds a strong reference to a joystick until disconnect_ or a registry reset removes it.
    static std::map<int32_t, rt::Ref<Joystick>> devices;
    static rt::Ref<app::Event_plat_ui_Joystick_Void> onConnect;

    static void connect_(int32_t id);
    static void disconnect_(int32_t id);

    static void registerClass();
};

}  // namespace plat::ui
