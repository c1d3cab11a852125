#pragma once
// One game controller: six axes and fifteen buttons from the start, and a control of its own for any
// other index when its first event arrives. Only an enabled device takes values.
#include <cstdint>
#include <map>
#include <vector>

#include "kite/ui/GameInputControl.h"

namespace kite::utils {
class ByteArrayData;
}

namespace kite::ui {

class GameInputDevice : public rt::Object {
public:
    static constexpr int32_t MAX_BUFFER_SIZE = 32000;

    GameInputDevice(rt::String id = {}, rt::String name = {});

    bool enabled = false;
    rt::String id;
    rt::String name;
    int32_t sampleInterval = 0;
    std::map<int32_t, rt::Ref<GameInputControl>> axis_;
    std::map<int32_t, rt::Ref<GameInputControl>> button_;
    std::vector<rt::Ref<GameInputControl>> controls_;

    int32_t get_numControls() const { return static_cast<int32_t>(controls_.size()); }
    rt::Ref<GameInputControl> getControlAt(int32_t index) const;
    // The control of that axis or button, made (range -1..1 or 0..1) when the index has none.
    GameInputControl& axisControl_(int32_t index);
    GameInputControl& buttonControl_(int32_t index);
    // Sample caching is not provided.
    void startCachingSamples(int32_t, const rt::Dynamic&) {}
    void stopCachingSamples() {}
    int32_t getCachedSamples(const rt::Ref<utils::ByteArrayData>&, bool = false) { return 0; }

    static void registerClass();
};

}  // namespace kite::ui
