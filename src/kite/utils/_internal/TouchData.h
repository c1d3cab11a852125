#pragma once
// The stage's record of one active touch point, taken from and given back to a class-wide pool.
#include <vector>

#include "plat/utils/ObjectPool.h"
#include "runtime/Object.h"

namespace plat::ui {
class Touch;
}

namespace kite::utils::_internal {

class TouchData : public rt::Object {
public:
    // The class-wide pool of records, without a size limit: it makes new records and resets released
    // ones. Made when the class is registered.
    static rt::Ref<plat::utils::ObjectPool<TouchData>> pool_;

    std::vector<rt::Ref<rt::Object>> rollOutStack;  // DisplayObjects; emptied in place by reset
    const plat::ui::Touch* touch = nullptr;         // the platform touch the record follows; not owned
    rt::Ref<rt::Object> touchDownTarget;            // InteractiveObjects
    rt::Ref<rt::Object> touchOverTarget;

    void reset();
    static void registerClass();
};

}  // namespace kite::utils::_internal
