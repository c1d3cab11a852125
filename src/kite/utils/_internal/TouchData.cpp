#include "kite/utils/_internal/TouchData.h"

#include "runtime/ClassBuilder.h"

namespace kite::utils::_internal {

TouchData::Pool TouchData::pool_;

rt::Ref<TouchData> TouchData::Pool::get() {
    ++activeCount;
    if (inactive.empty()) return rt::make<TouchData>();
    rt::Ref<TouchData> r = std::move(inactive.back());
    inactive.pop_back();
    return r;
}

void TouchData::Pool::release(const rt::Ref<TouchData>& record) {
    if (!record) return;
    --activeCount;
    record->reset();
    inactive.push_back(record);
}

void TouchData::reset() {
    touch = nullptr;
    touchDownTarget = nullptr;
    touchOverTarget = nullptr;
    rollOutStack.clear();
}

void TouchData::registerClass() {
    rt::ClassBuilder<TouchData>("kite.utils._internal.TouchData")
        .constructor<>()
        .field("touchDownTarget", &TouchData::touchDownTarget)
        .field("touchOverTarget", &TouchData::touchOverTarget)
        .method("reset", &TouchData::reset);
    rt::Registry::addResetHook([] { pool_ = Pool(); });
}

}  // namespace kite::utils::_internal
