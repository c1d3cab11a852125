/*
 * Drives game input with a virtual SDL controller and with direct calls to its handlers. A change
 * to the controller is picked up when a frame runs, goes out through the platform gamepad's
 * signals, and the fixture passes it to the static game input handlers. Those keep one device list
 * shared by all game input objects and send added and removed events to their listeners. Recorders
 * turn these events into strings, so a test can compare both their content and their order.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kite/Classes.h"
#include "kite/events/Event.h"
#include "kite/events/GameInputEvent.h"
#include "kite/ui/GameInput.h"
#include "plat/_internal/backend/native/SdlInput.h"
#include "plat/app/ShellFixture.h"
#include "runtime/Function.h"

namespace kite::ui {
namespace {

using namespace plat::_internal::backend::native;

// The platform's gamepad signals wired to the game input handlers, as the stage wires them.
struct GameInputTest : plat::testing::ShellFixture {
    void SetUp() override {
        ShellFixture::SetUp();
        kite::registerClasses();
        // Added before a test attaches its controller, because the other signals of a pad are
        // wired only once it connects.
        plat::ui::Gamepad::onConnect->add([](rt::Ref<plat::ui::Gamepad> pad) {
            GameInput::onGamepadConnect_(pad);
            // The listeners are stored in the pad's own signals. Capturing a counted reference
            // there would make the pad keep itself alive, so they hold a plain pointer and make a
            // reference for each call.
            plat::ui::Gamepad* raw = pad.get();
            pad->onAxisMove->add([raw](int32_t axis, float v) {
                GameInput::onGamepadAxisMove_(rt::Ref<plat::ui::Gamepad>(raw), axis, v);
            });
            pad->onButtonDown->add([raw](int32_t b) { GameInput::onGamepadButtonDown_(rt::Ref<plat::ui::Gamepad>(raw), b); });
            pad->onButtonUp->add([raw](int32_t b) { GameInput::onGamepadButtonUp_(rt::Ref<plat::ui::Gamepad>(raw), b); });
            pad->onDisconnect->add([raw] { GameInput::onGamepadDisconnect_(rt::Ref<plat::ui::Gamepad>(raw)); });
        });
    }
    void frame() { run(1); }
    // Each entry reads like "0 deviceAdded Name", without the name for other kinds of event. The
    // log is captured by reference and must outlive the listener; the tag is copied.
    static rt::Dynamic recorder(std::vector<std::string>& log, std::string tag) {
        return rt::Dynamic(rt::make<rt::Function>([&log, tag](rt::Args a) {
            auto* e = a[0].as<events::Event>().get();
            std::string s = tag + " " + e->type.str();
            if (auto* g = dynamic_cast<events::GameInputEvent*>(e)) {
                auto* d = dynamic_cast<GameInputDevice*>(g->device.get());
                s += " " + (d ? d->name.str() : "null");
            }
            log.push_back(s);
            return rt::Dynamic();
        }));
    }
};

TEST_F(GameInputTest, VirtualControllerReachesEveryGameInput) {
    std::vector<std::string> log;
    std::vector<rt::Ref<GameInput>> inputs;
    // Three objects show that one controller is announced to each of them, in the order they were
    // created.
    for (int i = 0; i < 3; ++i) {
        inputs.push_back(rt::make<GameInput>());
        inputs[size_t(i)]->addFunctionListener_(events::GameInputEvent::DEVICE_ADDED, recorder(log, std::to_string(i)));
        inputs[size_t(i)]->addFunctionListener_(events::GameInputEvent::DEVICE_REMOVED, recorder(log, std::to_string(i)));
    }
    int32_t index = plat_joystick_attach_virtual(true, 0, 0, 0);
    ASSERT_GE(index, 0);
    frame();
    ASSERT_EQ(GameInput::numDevices, 1);
    rt::Ref<GameInputDevice> device = GameInput::getDeviceAt(0);
    ASSERT_TRUE(device);
    // A GUID prints as 32 hex digits plus the terminator, so 64 bytes are enough.
    char guid[64];
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
    EXPECT_EQ(device->id.str(), guid);
    EXPECT_EQ(device->name.str(), SDL_GameControllerNameForIndex(index));
    std::string added = " deviceAdded " + device->name.str();
    EXPECT_EQ(log, (std::vector<std::string>{"0" + added, "1" + added, "2" + added}));

    // A new listener hears the known device at once.
    log.clear();
    auto late = rt::make<GameInput>();
    late->addFunctionListener_(events::GameInputEvent::DEVICE_ADDED, recorder(log, "late"));
    EXPECT_EQ(log, (std::vector<std::string>{"late" + added}));
    // An index past the end gives null, for devices and for controls alike.
    EXPECT_FALSE(GameInput::getDeviceAt(1));
    // Axes 0 to 5 come first and buttons 0 to 14 follow, which makes 6 + 15 = 21 controls.
    EXPECT_EQ(device->get_numControls(), 21);
    EXPECT_FALSE(device->getControlAt(21));

    int changes = 0;
    for (auto& c : device->controls_)
        c->addFunctionListener_(events::Event::CHANGE, rt::Dynamic(rt::make<rt::Function>([&](rt::Args) {
                                    ++changes;
                                    return rt::Dynamic();
                                })));
    ASSERT_TRUE(plat_joystick_virtual_set_axis(index, 3, 16384));
    frame();
    EXPECT_EQ(changes, 0);  // not enabled yet
    device->enabled = true;
    // One step away from the previous 16384, because repeating the same position would be no
    // movement to report. Against a full scale of 32767 it is still about 0.5.
    ASSERT_TRUE(plat_joystick_virtual_set_axis(index, 3, 16383));
    frame();
    EXPECT_EQ(changes, 1);
    EXPECT_NEAR(device->getControlAt(3)->value, 0.5, 0.01);
    ASSERT_TRUE(plat_joystick_virtual_set_button(index, 14, true));
    frame();
    // Button 14 sits after the six axes, at 6 + 14 = 20.
    EXPECT_EQ(device->getControlAt(20)->value, 1);
    ASSERT_TRUE(plat_joystick_virtual_set_button(index, 14, false));
    frame();
    EXPECT_EQ(device->getControlAt(20)->value, 0);
    // One axis move, one press and one release; the move made while disabled is not counted.
    EXPECT_EQ(changes, 3);

    // Axis 6 is beyond the known ones, so the handler is called directly. It appends a control at
    // index 21 whose id carries the axis number.
    GameInput::onGamepadAxisMove_(plat::ui::Gamepad::devices.begin()->second, 6, 0.25);
    ASSERT_EQ(device->get_numControls(), 22);
    EXPECT_EQ(device->getControlAt(21)->id.str(), "AXIS_UNKNOWN (6)");
    EXPECT_EQ(device->getControlAt(21)->minValue, -1);
    EXPECT_EQ(device->getControlAt(21)->value, 0.25);

    log.clear();
    ASSERT_TRUE(plat_joystick_detach_virtual(index));
    frame();
    std::string removed = " deviceRemoved " + device->name.str();
    // The late object listened only for added devices, so it has no entry here.
    EXPECT_EQ(log, (std::vector<std::string>{"0" + removed, "1" + removed, "2" + removed}));
    EXPECT_EQ(GameInput::numDevices, 0);
}

TEST_F(GameInputTest, UnknownGamepadsMakeSilentDisabledDevices) {
    std::vector<std::string> log;
    auto input = rt::make<GameInput>();
    input->addFunctionListener_(events::GameInputEvent::DEVICE_ADDED, recorder(log, "in"));
    input->addFunctionListener_(events::GameInputEvent::DEVICE_REMOVED, recorder(log, "in"));
    // No controller stands behind this id, so the pad did not pass through the connect handler.
    auto pad = rt::make<plat::ui::Gamepad>(9999);
    GameInput::onGamepadDisconnect_(pad);  // no device: nothing
    // Input from a pad without a device creates one, but disabled and unannounced. That is why the
    // value stays 0 and the log stays empty.
    GameInput::onGamepadAxisMove_(pad, 2, -0.5);
    ASSERT_EQ(GameInput::numDevices, 1);
    EXPECT_EQ(GameInput::getDeviceAt(0)->getControlAt(2)->value, 0);
    EXPECT_TRUE(log.empty());
    GameInput::getDeviceAt(0)->enabled = true;
    GameInput::onGamepadButtonDown_(pad, 3);
    // Button 3 is control 6 + 3 = 9, and its value is stored now that the device is enabled.
    EXPECT_EQ(GameInput::getDeviceAt(0)->getControlAt(9)->value, 1);
    GameInput::onGamepadDisconnect_(pad);
    // The single entry is the removal, which is announced even though the arrival was not.
    EXPECT_EQ(log.size(), 1u);
    EXPECT_FALSE(GameInput::getDeviceAt(-1));
}

}  // namespace
}  // namespace kite::ui
