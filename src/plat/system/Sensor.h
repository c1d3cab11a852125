#pragma once
// A motion sensor and its registry. The system registers none itself.
#include <map>
#include <optional>
#include <vector>

#include "plat/app/EventTypes.h"
#include "runtime/ByNameTraits.h"

namespace plat::system {

enum class SensorType : int32_t { ACCELEROMETER = 0 };

class Sensor : public rt::Object {
public:
    Sensor(SensorType type, int32_t id);

    int32_t id;
    rt::Ref<app::Event_Float_Float_Float_Void> onUpdate;
    SensorType type;

    static std::map<int32_t, rt::Ref<Sensor>> sensorByID;
    static std::vector<rt::Ref<Sensor>> sensors;

    static rt::Ref<Sensor> registerSensor(SensorType type, int32_t id);
    // The registered sensors of that type, or all of them for none, in registration order.
    static std::vector<rt::Ref<Sensor>> getSensors(std::optional<SensorType> type = std::nullopt);

    static void registerClass();
};

}  // namespace plat::system

template <>
struct rt::EnumNames<plat::system::SensorType> {
    static constexpr std::string_view name = "plat.system.SensorType";
    static constexpr std::string_view values[] = {"ACCELEROMETER"};
};
