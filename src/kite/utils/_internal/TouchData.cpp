/*
 * Sets up the pool that touch records come from, giving it one callback that makes a record and
 * one that calls reset, so a reused record carries no targets from an earlier touch.
 */
#include "kite/utils/_internal/TouchData.h"

#include "runtime/ClassBuilder.h"

namespace kite::utils::_internal {

rt::Ref<plat::utils::ObjectPool<TouchData>> TouchData::pool_;

void TouchData::reset() {
    touch = nullptr;
    touchDownTarget = nullptr;
    touchOverTarget = nullptr;
    // clear keeps the vector's capacity, so a reused record can often refill it without
    // allocating.
    rollOutStack.clear();
}

void TouchData::registerClass() {
    // A reset starts a new, empty pool.
    auto start = [] {
        pool_ = rt::make<plat::utils::ObjectPool<TouchData>>([] { return rt::make<TouchData>(); },
                                                             [](const rt::Ref<TouchData>& r) { r->reset(); });
    };
    start();
    rt::ClassBuilder<TouchData>("kite.utils._internal.TouchData")
        .constructor<>()
        .field("touchDownTarget", &TouchData::touchDownTarget)
        .field("touchOverTarget", &TouchData::touchOverTarget)
        .method("reset", &TouchData::reset)
        .staticField("__pool", &pool_);
    rt::Registry::addResetHook(start);
}

}  // namespace kite::utils::_internal
