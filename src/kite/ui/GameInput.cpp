/*
 * Turns gamepad callbacks into devices, control values and events. Each callback finds its device
 * through getDevice_(), which creates one for a pad it has not met. Axis and button callbacks then
 * store the value in a control and dispatch CHANGE on that control, while connect and disconnect
 * tell each GameInput in instances_. The device list, the pad pairs and numDevices are static
 * state shared by all instances and have to change together.
 */
#include "kite/ui/GameInput.h"

#include <algorithm>
#include <string>

#include "kite/events/Event.h"
#include "kite/events/GameInputEvent.h"
#include "kite/utils/ByteArrayData.h"
#include "runtime/Anon.h"
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"

namespace kite::ui {

// The reset hook in registerClass() restores these same starting values, so a static added here
// needs a line there.
bool GameInput::isSupported = true;
int32_t GameInput::numDevices = 0;
std::vector<rt::Ref<GameInputDevice>> GameInput::deviceList_;
std::vector<rt::Ref<GameInput>> GameInput::instances_;
// Pairs a pad with its device for lookup; deviceList_ holds the same devices in the order
// getDeviceAt() counts them.
std::vector<std::pair<rt::Ref<plat::ui::Gamepad>, rt::Ref<GameInputDevice>>> GameInput::devices_;

namespace {

// Finds the control for an index or creates it on first use. An index outside the known range
// still gets a control, and only its id differs: axis 7 becomes "AXIS_UNKNOWN (7)".
GameInputControl& controlOf(GameInputDevice& device, std::map<int32_t, rt::Ref<GameInputControl>>& map,
                            const char* kind, int32_t index, double minValue, bool known) {
    auto it = map.find(index);
    if (it != map.end()) return *it->second;
    std::string id = std::string(kind) + (known ? std::to_string(index) : "UNKNOWN (" + std::to_string(index) + ")");
    auto control = rt::make<GameInputControl>(&device, rt::String(id), minValue, 1.0, 0.0);
    // The map finds the control by axis or button number, while controls_ keeps creation order for
    // getControlAt(); both need the same object.
    map[index] = control;
    device.controls_.push_back(control);
    return *control;
}

void setValue(GameInputControl& control, double value) {
    // Keeps the control alive if a listener drops the last other reference during the dispatch.
    rt::Ref<GameInputControl> hold(&control);
    // Stored before the event so that listeners read the new value. CHANGE goes out even when the
    // value is the same as before.
    control.value = value;
    events::Event change(events::Event::CHANGE);
    control.dispatchEvent(change);
}

// Each GameInput in construction order; the list may grow while listeners run.
void tellEveryInstance(const rt::String& type, const rt::Ref<GameInputDevice>& device) {
    for (size_t i = 0; i < GameInput::instances_.size(); ++i) {
        // A copy, since a listener that constructs a GameInput can make the vector move its
        // elements.
        rt::Ref<GameInput> input = GameInput::instances_[i];
        events::GameInputEvent event(type, true, false, device);
        input->dispatchEvent(event);
    }
}

}  // namespace

GameInputDevice::GameInputDevice(rt::String id, rt::String name) : id(std::move(id)), name(std::move(name)) {
    // Creating axes first fixes the order: controls_[0] to [5] are the axes and [6] to [20] the
    // buttons, so BUTTON_0 is at 6. Controls for unknown indices are appended after these.
    for (int32_t i = 0; i < 6; ++i) axisControl_(i);
    for (int32_t i = 0; i < 15; ++i) buttonControl_(i);
}

rt::Ref<GameInputControl> GameInputDevice::getControlAt(int32_t index) const {
    if (index < 0 || index >= get_numControls()) return nullptr;
    return controls_[size_t(index)];
}

GameInputControl& GameInputDevice::axisControl_(int32_t index) {
    // An axis runs from -1 to 1, a button from 0 to 1; the upper limit is set in controlOf().
    return controlOf(*this, axis_, "AXIS_", index, -1, index >= 0 && index < 6);
}

GameInputControl& GameInputDevice::buttonControl_(int32_t index) {
    return controlOf(*this, button_, "BUTTON_", index, 0, index >= 0 && index < 15);
}

GameInput::GameInput() = default;

// The reference held in instances_ keeps the object alive for as long as it is listed.
void GameInput::constructed_() { instances_.push_back(rt::Ref<GameInput>(this)); }

void GameInput::addEventListener(const rt::String& type, const events::EventListener& listener, bool useCapture,
                                 int32_t priority, bool useWeakReference) {
    // The listener is added first so that it hears the replay below of devices that are already
    // connected. The replay is an ordinary dispatch, so earlier DEVICE_ADDED listeners on this
    // object hear it again.
    events::EventDispatcher::addEventListener(type, listener, useCapture, priority, useWeakReference);
    if (type != events::GameInputEvent::DEVICE_ADDED) return;
    // Iterates over a copy because a listener may cause deviceList_ to change.
    std::vector<rt::Ref<GameInputDevice>> known = deviceList_;
    for (const auto& device : known) {
        events::GameInputEvent event(events::GameInputEvent::DEVICE_ADDED, true, false, device);
        dispatchEvent(event);
    }
}

rt::Ref<GameInputDevice> GameInput::getDeviceAt(int32_t index) {
    // Positions shift when a device leaves: after the first of three is removed, the former second
    // is at index 0.
    if (index < 0 || size_t(index) >= deviceList_.size()) return nullptr;
    return deviceList_[size_t(index)];
}

rt::Ref<GameInputDevice> GameInput::getDevice_(const rt::Ref<plat::ui::Gamepad>& gamepad) {
    if (!gamepad) return nullptr;
    for (const auto& [pad, device] : devices_)
        if (pad == gamepad) return device;
    // Reached also by input from a pad with no connect callback before it; the device is then
    // listed, but no DEVICE_ADDED is dispatched from here.
    auto device = rt::make<GameInputDevice>(gamepad->get_guid(), gamepad->get_name());
    deviceList_.push_back(device);
    devices_.emplace_back(gamepad, device);
    // A plain static field, not a computed one, so it must be refreshed wherever deviceList_
    // changes.
    numDevices = static_cast<int32_t>(deviceList_.size());
    return device;
}

void GameInput::onGamepadConnect_(const rt::Ref<plat::ui::Gamepad>& gamepad) {
    rt::Ref<GameInputDevice> device = getDevice_(gamepad);
    // A pad that is already known keeps its device, and the event is dispatched again.
    if (device) tellEveryInstance(events::GameInputEvent::DEVICE_ADDED, device);
}

void GameInput::onGamepadDisconnect_(const rt::Ref<plat::ui::Gamepad>& gamepad) {
    auto it = std::find_if(devices_.begin(), devices_.end(), [&](const auto& e) { return e.first == gamepad; });
    if (!gamepad || it == devices_.end()) return;
    // Taken before the erase, which invalidates the iterator; the reference also keeps the device
    // alive for the event.
    rt::Ref<GameInputDevice> device = it->second;
    devices_.erase(it);
    auto listed = std::find(deviceList_.begin(), deviceList_.end(), device);
    if (listed != deviceList_.end()) deviceList_.erase(listed);
    numDevices = static_cast<int32_t>(deviceList_.size());
    // Sent after the lists are updated, so listeners already see the lower numDevices. The same
    // pad connecting later gets a new device.
    tellEveryInstance(events::GameInputEvent::DEVICE_REMOVED, device);
}

void GameInput::onGamepadAxisMove_(const rt::Ref<plat::ui::Gamepad>& gamepad, int32_t axis, double value) {
    rt::Ref<GameInputDevice> device = getDevice_(gamepad);
    // A disabled device drops the input: its controls keep their last values and no event goes
    // out.
    if (!device || !device->enabled) return;
    setValue(device->axisControl_(axis), value);
}

void GameInput::onGamepadButtonDown_(const rt::Ref<plat::ui::Gamepad>& gamepad, int32_t button) {
    rt::Ref<GameInputDevice> device = getDevice_(gamepad);
    if (!device || !device->enabled) return;
    // A press stores the control's maximum and a release its minimum, 0, so a button has no values
    // in between.
    setValue(device->buttonControl_(button), 1);
}

void GameInput::onGamepadButtonUp_(const rt::Ref<plat::ui::Gamepad>& gamepad, int32_t button) {
    rt::Ref<GameInputDevice> device = getDevice_(gamepad);
    if (!device || !device->enabled) return;
    setValue(device->buttonControl_(button), 0);
}

void GameInputControl::registerClass() {
    rt::ClassBuilder<GameInputControl, events::EventDispatcher>("kite.ui.GameInputControl")
        .factory([](rt::Args a) -> rt::Ref<rt::Object> {
            auto device = rt::arg(a, 0).as<GameInputDevice>();
            // A null id is passed on as a null string and does not go through toString().
            return rt::make<GameInputControl>(device.get(), rt::arg(a, 1).isNull() ? rt::String() : rt::arg(a, 1).toString(),
                                              rt::arg(a, 2).toNumber(), rt::arg(a, 3).toNumber(), rt::arg(a, 4).toNumber());
        })
        .property("device", [](const GameInputControl& c) { return rt::Ref<GameInputDevice>(c.device); }, rt::listed)
        .field("id", &GameInputControl::id)
        .field("maxValue", &GameInputControl::maxValue)
        .field("minValue", &GameInputControl::minValue)
        .field("value", &GameInputControl::value);
}

void GameInputDevice::registerClass() {
    // Builds a new object on each read, with the index as a text key. Adding or removing keys on
    // it leaves the device's map alone, but the controls in it are the device's own.
    auto mapOf = [](const std::map<int32_t, rt::Ref<GameInputControl>>& m) {
        auto a = rt::make<rt::Anon>();
        for (const auto& [k, v] : m) a->set(rt::String(std::to_string(k)), rt::Dynamic(v));
        return a;
    };
    rt::ClassBuilder<GameInputDevice>("kite.ui.GameInputDevice")
        .constructor<rt::String, rt::String>(rt::defaults(rt::String(), rt::String()))
        .staticConstant("MAX_BUFFER_SIZE", MAX_BUFFER_SIZE)
        .field("enabled", &GameInputDevice::enabled)
        .field("id", &GameInputDevice::id)
        .field("name", &GameInputDevice::name)
        .field("sampleInterval", &GameInputDevice::sampleInterval)
        .property("__axis", [mapOf](const GameInputDevice& d) { return mapOf(d.axis_); }, rt::listed)
        .property("__button", [mapOf](const GameInputDevice& d) { return mapOf(d.button_); }, rt::listed)
        .property("__controls",
                  [](const GameInputDevice& d) {
                      // A fresh array too, so pushing to it does not add a control to the device.
                      auto a = rt::make<rt::Array>();
                      for (const auto& c : d.controls_) a->push(rt::Dynamic(c));
                      return a;
                  },
                  rt::listed)
        .property("numControls", &GameInputDevice::get_numControls, rt::accessors)
        .method("getControlAt", &GameInputDevice::getControlAt)
        .method("startCachingSamples", &GameInputDevice::startCachingSamples)
        .method("stopCachingSamples", &GameInputDevice::stopCachingSamples)
        .method("getCachedSamples", &GameInputDevice::getCachedSamples, rt::defaults(false));
}

void GameInput::registerClass() {
    // All five are reset together; a pair left in devices_ would let getDevice_() return a device
    // that deviceList_ no longer has.
    rt::Registry::addResetHook([] {
        isSupported = true;
        numDevices = 0;
        deviceList_.clear();
        instances_.clear();
        devices_.clear();
    });
    rt::ClassBuilder<GameInput, events::EventDispatcher>("kite.ui.GameInput")
        .constructor<>()
        .staticField("isSupported", &isSupported)
        .staticField("numDevices", &numDevices)
        .staticMethod("getDeviceAt", &getDeviceAt)
        .staticMethod("__getDevice", &getDevice_)
        .staticMethod("__onGamepadConnect", &onGamepadConnect_)
        .staticMethod("__onGamepadDisconnect", &onGamepadDisconnect_)
        .staticMethod("__onGamepadAxisMove", &onGamepadAxisMove_)
        .staticMethod("__onGamepadButtonDown", &onGamepadButtonDown_)
        .staticMethod("__onGamepadButtonUp", &onGamepadButtonUp_);
}

}  // namespace kite::ui
