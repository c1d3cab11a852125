#pragma once
// The stage's record of one active touch point, taken from and given back to a class-wide pool.
#include <vector>

#include "runtime/Object.h"

namespace plat::ui {
class Touch;
}

namespace kite::utils::_internal {

class TouchData : public rt::Object {
public:
    // A pool of records without a size limit; a released record is reset and handed out again.
    // (A local pool until the platform's object pool is in.)
    struct Pool {
        std::vector<rt::Ref<TouchData>> inactive;
        int32_t activeCount = 0;
        rt::Ref<TouchData> get();
        void release(const rt::Ref<TouchData>& record);
    };
    static Pool pool_;

    std::vector<rt::Ref<rt::Object>> rollOutStack;  // DisplayObjects; emptied in place by reset
    const plat::ui::Touch* touch = nullptr;         // the platform touch the record follows; not owned
    rt::Ref<rt::Object> touchDownTarget;            // InteractiveObjects
    rt::Ref<rt::Object> touchOverTarget;

    void reset();
    static void registerClass();
};

}  // namespace kite::utils::_internal
