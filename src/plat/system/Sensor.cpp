/*
 * Keeps the registered sensors in two static containers that share the same objects: a list in
 * registration order and a map by id. registerSensor fills both, getSensors reads the list, and a
 * registry reset empties both.
 */
#include "plat/system/Sensor.h"

#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"

namespace plat::system {

std::map<int32_t, rt::Ref<Sensor>> Sensor::sensorByID;
std::vector<rt::Ref<Sensor>> Sensor::sensors;

// Each sensor owns its own event, so listeners hear one sensor and not the others.
Sensor::Sensor(SensorType type, int32_t id) : id(id), onUpdate(rt::make<app::Event_Float_Float_Float_Void>()), type(type) {}

rt::Ref<Sensor> Sensor::registerSensor(SensorType type, int32_t id) {
    auto s = rt::make<Sensor>(type, id);
    sensors.push_back(s);
    // Registering an id again replaces the map entry, while the list keeps both sensors.
    sensorByID[id] = s;
    return s;
}

std::vector<rt::Ref<Sensor>> Sensor::getSensors(std::optional<SensorType> type) {
    // The result is a copy of the list, so a caller may change it without touching the registry.
    if (!type) return sensors;
    std::vector<rt::Ref<Sensor>> out;
    for (auto& s : sensors)
        if (s->type == *type) out.push_back(s);
    return out;
}

void Sensor::registerClass() {
    rt::Registry::addResetHook([] {
        sensorByID.clear();
        sensors.clear();
    });
    rt::registerEnum<SensorType>();
    rt::ClassBuilder<Sensor> b("plat.system.Sensor");
    // Made by name, a type that is not an enumeration value reads as the first.
    b.factory([](rt::Args a) -> rt::Ref<rt::Object> {
        int32_t type = a.size() > 0 && a[0].isEnum() ? a[0].asEnum().index : 0;
        // A missing id reads as 0. A sensor made this way is not entered in the registry;
        // registerSensor does that.
        return rt::make<Sensor>(static_cast<SensorType>(type), a.size() > 1 ? a[1].toInt() : 0);
    });
    b.field("id", &Sensor::id)
        .field("onUpdate", &Sensor::onUpdate)
        .property("type", &Sensor::type, rt::listed)
        .staticMethod("registerSensor", &Sensor::registerSensor)
        .staticMethod("getSensors", &Sensor::getSensors);
}

}  // namespace plat::system
