#include "runtime/Object.h"

#include "runtime/Anon.h"
#include "runtime/Registry.h"
#include "runtime/String.h"

namespace rt {

Object::~Object() {
    if (fields_) fields_->release_();
}

void Object::destroy_() const noexcept {
    // Weak readers must see the object as dead before its memory goes; they check under the lock.
    if (detail::WeakBlock* b = weak_.load(std::memory_order_acquire)) {
        b->acquire();
        b->object = nullptr;
        b->unlock();
        b->release();
    }
    delete this;
}

detail::WeakBlock* Object::weakBlock_() const {
    detail::WeakBlock* b = weak_.load(std::memory_order_acquire);
    if (b) return b;
    auto* fresh = new detail::WeakBlock;
    fresh->object = const_cast<Object*>(this);
    if (weak_.compare_exchange_strong(b, fresh, std::memory_order_acq_rel)) return fresh;
    delete fresh;  // another thread installed one first
    return b;
}

bool detail::tryRetain(Object* o) noexcept {
    int32_t n = o->refs_.load(std::memory_order_relaxed);
    while (n > 0) {
        if (o->refs_.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel)) return true;
    }
    return false;
}

Anon& Object::ensureDynamicFields_() {
    if (!fields_) fields_ = make<Anon>().leak_();
    return *fields_;
}

const ClassInfo* Object::classInfo_() const { return Registry::classOf(*this); }

String Object::toString() const {
    const ClassInfo* c = classInfo_();
    if (!c) return String("[object Object]");
    return String::concat({"[object ", c->shortName().view(), "]"});
}

}  // namespace rt
