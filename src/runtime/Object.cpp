#include "runtime/Object.h"

#include <unistd.h>

#include <mutex>
#include <vector>

#include "runtime/Anon.h"
#include "runtime/Registry.h"
#include "runtime/String.h"

namespace rt {

Object::~Object() {
    if (fields_) fields_->release_();
}

thread_local constinit detail::Borrow* detail::tBorrowed = nullptr;
thread_local constinit int8_t detail::tMainThread = 0;

bool detail::findMainThread() noexcept {
    // The process's first thread has the process's id as its thread id, whoever started the others.
    const bool main = ::gettid() == ::getpid();
    tMainThread = main ? 1 : -1;
    return main;
}

Object* detail::aliveElsewhere(const WeakBlock& b) noexcept {
    // Under the lock the object cannot be freed (free_ clears `object` under it first).
    auto& block = const_cast<WeakBlock&>(b);
    block.acquire();
    Object* o = block.object.load(std::memory_order_relaxed);
    if (o && o->refCount_() == 0) o = nullptr;
    block.unlock();
    return o;
}

namespace {
// The outermost frame of this thread that borrows o, and where it keeps o's "released" flag.
struct Found {
    detail::Borrow* frame = nullptr;
    bool* flag = nullptr;
};
Found outermostBorrow(const Object* o) noexcept {
    Found found;
    for (detail::Borrow* f = detail::tBorrowed; f; f = f->below) {
        if (f->object == o) found = {f, &f->released};
        else if (!f->object) [[unlikely]] {
            if (auto* e = static_cast<detail::BorrowSpan*>(f)->find(o)) found = {f, &e->released};
        } else if (f->pair) {
            if (auto* p = static_cast<detail::BorrowPair*>(f); p->turn == o) found = {f, &p->turnReleased};
        }
    }
    return found;
}
}  // namespace

detail::BorrowSpan::BorrowSpan(Entry* entries, size_t count) noexcept
    : Borrow(SpanFrame{}), entries(entries), count(count) {
    for (size_t i = 0; i < count; ++i) entries[i].released = false;
    if (onMainThread()) [[likely]] {
        below = tBorrowed;
        tBorrowed = this;
    } else {
        held = true;
        for (size_t i = 0; i < count; ++i) entries[i].object->retain_();
    }
}

void detail::Borrow::endSpan_() noexcept {
    if (object) {  // a single object, held by reference off the main thread
        object->release_();
        return;
    }
    auto& span = *static_cast<BorrowSpan*>(this);
    if (held) {
        for (size_t i = 0; i < span.count; ++i) span.entries[i].object->release_();
        return;
    }
    tBorrowed = below;
    if (released)
        for (size_t i = 0; i < span.count; ++i)
            if (span.entries[i].released) span.entries[i].object->borrowEnded_();
    if (!below) freeDeferred();
}

const Object detail::kNothingBorrowed;

void detail::Borrow::letGoReleased_(const Object* next) noexcept {
    const Object* gone = object;
    object = next;  // the destructor may release more: the frame no longer stands for `gone`
    released = false;
    gone->borrowEnded_();
}

void detail::BorrowPair::letGoTurnReleased_() noexcept {
    const Object* gone = turn;
    turn = nullptr;  // the free may release more: the frame no longer stands for `gone`
    turnReleased = false;
    gone->borrowEnded_();
}

namespace {
std::mutex gDeferredLock;
std::vector<const Object*>& deferred() {
    static auto* objects = new std::vector<const Object*>;  // never destroyed: threads may still queue at exit
    return *objects;
}
}  // namespace

std::atomic<bool> detail::gDeferredPending{false};

void detail::freeDeferredSlow() noexcept {
    // Takes the queue as it stands; what other threads queue meanwhile waits for the next frame end.
    // Destructors run here free what they release directly, this being the main thread.
    std::vector<const Object*> batch;
    {
        std::lock_guard<std::mutex> lock(gDeferredLock);
        batch.swap(deferred());
        gDeferredPending.store(false, std::memory_order_relaxed);
    }
    // Nothing can have taken a reference since the count reached zero: tryRetain refuses a zero count
    // on every thread, and only this thread's frames could have kept one borrowed.
    for (const Object* o : batch) o->free_();
}

void Object::destroy_() const noexcept {
    // A borrowed object outlives the call that borrows it: the outermost frame frees it at its end.
    if (detail::tBorrowed) {
        if (Found f = outermostBorrow(this); f.frame) {
            *f.flag = true;
            if (!f.frame->object) f.frame->released = true;  // a span: one of its objects waits for its end
            return;
        }
    }
    // An object the main thread may be borrowing right now goes to the main thread to be freed.
    if (weak_.load(std::memory_order_acquire) && !detail::onMainThread()) {
        std::lock_guard<std::mutex> lock(gDeferredLock);
        deferred().push_back(this);
        detail::gDeferredPending.store(true, std::memory_order_release);
        return;
    }
    free_();
}

void Object::borrowEnded_() const noexcept {
    // A reference taken during the call (the object attached itself somewhere again) keeps it alive;
    // its release then frees it, or hands it to the next frame that borrows it.
    if (refs_.load(std::memory_order_acquire) == 0) free_();
}

void Object::free_() const noexcept {
    // Weak readers must see the object as dead before its memory goes; they check under the lock.
    if (detail::WeakBlock* b = weak_.load(std::memory_order_acquire)) {
        b->acquire();
        b->object.store(nullptr, std::memory_order_relaxed);
        b->unlock();
        b->release();
    }
    delete this;
}

bool detail::borrowedRelease(const Object* o) noexcept {
    if (!tBorrowed) return false;
    Found f = outermostBorrow(o);
    return f.frame && *f.flag;
}

detail::WeakBlock* Object::weakBlock_() const {
    detail::WeakBlock* b = weak_.load(std::memory_order_acquire);
    if (b) return b;
    auto* fresh = new detail::WeakBlock;
    fresh->object.store(const_cast<Object*>(this), std::memory_order_relaxed);
    if (weak_.compare_exchange_strong(b, fresh, std::memory_order_acq_rel)) return fresh;
    delete fresh;  // another thread installed one first
    return b;
}

bool detail::tryRetain(Object* o) noexcept {
    int32_t n = o->refs_.load(std::memory_order_relaxed);
    while (n > 0) {
        if (o->refs_.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel)) return true;
    }
    // Released during a call that borrows it on this thread: it lives until that call returns, and a
    // new reference keeps it on.
    if (!borrowedRelease(o)) return false;
    o->retain_();
    return true;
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
