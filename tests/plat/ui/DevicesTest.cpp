// Device registries, sensors and the clipboard cache.
#include <gtest/gtest.h>

#include "plat/Classes.h"
#include "plat/_internal/backend/native/SdlLoop.h"
#include "plat/system/Clipboard.h"
#include "plat/system/Sensor.h"
#include "plat/ui/Gamepad.h"
#include "plat/ui/Joystick.h"
#include "runtime/Registry.h"

namespace plat::ui {
namespace {

// Device lists, sensors and signals are static members, so the setup and reset are done around
// each test and not by an object the test owns.
struct DevicesTest : ::testing::Test {
    void SetUp() override { plat::registerClasses(); }
    void TearDown() override { rt::Registry::reset(); }
};

TEST_F(DevicesTest, ConnectIsOncePerIdAndDisconnectUnlistsFirst) {
    std::vector<Gamepad*> connected;
    Gamepad::onConnect->add([&](rt::Ref<Gamepad> g) { connected.push_back(g.get()); });
    Gamepad::connect_(3);
    // The second call with the same id must neither dispatch again nor replace the listed object.
    Gamepad::connect_(3);
    ASSERT_EQ(connected.size(), 1u);
    EXPECT_EQ(Gamepad::devices.at(3).get(), connected[0]);

    Gamepad::disconnect_(8);  // never connected: nothing
    // Holding this reference keeps the old object alive after the disconnect. Its address
    // therefore cannot be reused, which makes the later comparison with the new object meaningful.
    auto g = Gamepad::devices.at(3);
    // Both flags start true, so a listener that never runs fails the checks below.
    bool listed = true, stillConnected = true;
    g->onDisconnect->add([&] {
        listed = Gamepad::devices.count(3) > 0;
        stillConnected = g->connected;
    });
    Gamepad::disconnect_(3);
    EXPECT_FALSE(listed);
    EXPECT_FALSE(stillConnected);
    Gamepad::connect_(3);
    EXPECT_NE(Gamepad::devices.at(3), g);  // a new object for a new connection

    Joystick::connect_(1);
    Joystick::connect_(1);
    EXPECT_EQ(Joystick::devices.size(), 1u);
}

TEST_F(DevicesTest, SensorRegistry) {
    using system::Sensor;
    using system::SensorType;
    EXPECT_TRUE(Sensor::getSensors(SensorType::ACCELEROMETER).empty());
    // Id 1 is registered twice on purpose. The list keeps both sensors, while the lookup by id
    // answers with the later one.
    auto a = Sensor::registerSensor(SensorType::ACCELEROMETER, 1);
    auto all = Sensor::getSensors();
    auto b = Sensor::registerSensor(SensorType::ACCELEROMETER, 1);
    EXPECT_EQ(all.size(), 1u);  // a copy: later registrations leave it alone
    EXPECT_EQ(Sensor::sensors.size(), 2u);
    EXPECT_EQ(Sensor::sensorByID.at(1), b);
    EXPECT_EQ(Sensor::getSensors(SensorType::ACCELEROMETER).size(), 2u);
}

TEST_F(DevicesTest, ClipboardDispatchesOnlyWhenTheTextChanges) {
    // The native application is created before the clipboard is used and is held until the test
    // ends.
    auto loop = plat::_internal::backend::native::plat_application_create();
    ASSERT_TRUE(loop);
    using system::Clipboard;
    int updates = 0;
    Clipboard::onUpdate->add([&] { ++updates; });
    EXPECT_TRUE(Clipboard::get_text().isNull());
    Clipboard::set_text("one");
    EXPECT_EQ(updates, 1);
    Clipboard::set_text("one");
    EXPECT_EQ(updates, 1);
    Clipboard::update_();  // the system clipboard holds the same text
    EXPECT_EQ(updates, 1);
    Clipboard::set_text(rt::String());
    // Going from "one" to null counts as a change and dispatches; setting null again does not.
    EXPECT_EQ(updates, 2);
    EXPECT_TRUE(Clipboard::get_text().isNull());
    Clipboard::set_text(rt::String());
    EXPECT_EQ(updates, 2);
}

}  // namespace
}  // namespace plat::ui
