#pragma once
// The object model: intrusively counted objects, strong and weak references, and make<T>().
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace rt {

class String;
class Object;
struct ClassInfo;
class Anon;
template <class T> class Ref;
template <class T> class WeakRef;

namespace detail {
// The weak side of an object: lives until the object and every weak reference to it are gone. The
// spin lock orders "the object died" against "a weak reference took a strong one".
struct WeakBlock {
    std::atomic<int32_t> refs{1};     // one for the object itself, one per WeakRef
    std::atomic_flag lock = ATOMIC_FLAG_INIT;
    std::atomic<Object*> object{nullptr};  // null once the object was freed
    void retain() noexcept { refs.fetch_add(1, std::memory_order_relaxed); }
    void release() noexcept {
        if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    void acquire() noexcept {
        while (lock.test_and_set(std::memory_order_acquire)) {}
    }
    void unlock() noexcept { lock.clear(std::memory_order_release); }
    // The object while a strong reference or a borrowing frame holds it, else null. On the main
    // thread plain loads; elsewhere read under the lock, so the answer is only a snapshot there.
    inline Object* alive() const noexcept;
    // The same on a thread the caller knows is the main one: no thread check.
    inline Object* aliveOnMain() const noexcept;
};
bool tryRetain(Object* o) noexcept;

// Whether the calling thread is the process's main thread, the one that runs the loop and owns the
// objects it dispatches to. Worked out once per thread, then one thread-local load.
extern thread_local constinit int8_t tMainThread;  // 0 not known yet, 1 main, -1 any other thread
bool findMainThread() noexcept;
inline bool onMainThread() noexcept {
    const int8_t k = tMainThread;
    if (k == 0) [[unlikely]]
        return findMainThread();
    return k > 0;
}
// Whether a frame of this thread borrows o, whose last reference went during the frame.
bool borrowedRelease(const Object* o) noexcept;

// Objects that can be borrowed (those with a weak block) are freed only on the main thread: when the
// last reference to one goes on another thread, it is queued, and the main thread frees the queue when
// no frame of its own stands (at the end of its outermost frame). So a borrow on the main thread, which
// checks and uses the object without an atomic read-modify-write, never races with a free elsewhere.
extern std::atomic<bool> gDeferredPending;
void freeDeferredSlow() noexcept;
inline void freeDeferred() noexcept {
    if (gDeferredPending.load(std::memory_order_acquire)) [[unlikely]]
        freeDeferredSlow();
}

// Keeps a live object for the length of a call. On the main thread it borrows the object instead of
// holding a reference: while the frame stands, the release of the object's last reference on the main
// thread does not free it; the frame frees it when it ends, unless a new reference was taken
// meanwhile. Frames nest; the outermost frame of an object is the one that frees it. Only releases on
// the frame's own thread can be deferred, and the main thread may drop the last reference to an object
// whose method a worker runs, so on any other thread the frame holds a strong reference instead.
// The object must be alive when the frame starts (held by the caller, or checked just before on the
// main thread); a weakly held object is taken on another thread with WeakRef::lock.
struct Borrow;
extern thread_local constinit Borrow* tBorrowed;  // this thread's innermost borrowing frame
// Passed by a caller that already knows it runs on the main thread (a dispatch checks once for all
// the calls it makes), so the call skips the thread check.
struct OnMainThread {
    explicit constexpr OnMainThread() = default;
};
inline constexpr OnMainThread onMain{};
struct Borrow {
    explicit Borrow(const Object* o) noexcept;
    Borrow(const Object* o, OnMainThread) noexcept : object(o), below(tBorrowed) { tBorrowed = this; }
    Borrow(const Borrow&) = delete;
    Borrow& operator=(const Borrow&) = delete;
    inline ~Borrow();
    // For a main-thread frame that borrows one object after another (a dispatch borrowing each
    // listener's object for its call, see Callback::callIn_): lets go of the object borrowed so far,
    // freeing it when its last reference went meanwhile, and points the frame at `next`, an object an
    // outer frame or a reference keeps alive.
    void letGo_(const Object* next) noexcept {
        if (released) [[unlikely]] return letGoReleased_(next);
        object = next;
    }
    // Ends a frame of one object on the main thread before its destructor, which then does nothing
    // (see BorrowEnd).
    void endOnMain_(Borrow* frameBelow) noexcept {
        tBorrowed = frameBelow;
        ended = true;
        if (released) [[unlikely]] letGoReleased_(object);
        if (!frameBelow) freeDeferred();
    }
    const Object* object;  // null in a frame over several objects (BorrowSpan)
    Borrow* below = nullptr;
    bool held = false;      // not the main thread: the frame holds a strong reference
    bool released = false;  // the last reference went while the frame stood (for a span: one of them)
    bool ended = false;     // ended by endOnMain_
    bool pair = false;      // a BorrowPair, which borrows a second object in turn

protected:
    struct SpanFrame {};
    explicit Borrow(SpanFrame) noexcept : object(nullptr) {}

private:
    void endSpan_() noexcept;
    void letGoReleased_(const Object* next) noexcept;
};

// Ends the main-thread frame declared just before it, in its place. Everything a frame calls may see
// the frame (through tBorrowed), so the frame's own destructor reloads the frame below it from memory,
// and back-to-back frames (a call per listener) each wait on that store and reload; this guard is seen
// by nothing, so it keeps the frame below in a register.
struct BorrowEnd {
    explicit BorrowEnd(Borrow& frame) noexcept : frame(frame), below(frame.below) {}
    BorrowEnd(const BorrowEnd&) = delete;
    BorrowEnd& operator=(const BorrowEnd&) = delete;
    ~BorrowEnd() { frame.endOnMain_(below); }
    Borrow& frame;
    Borrow* const below;
};

// A main-thread frame over two objects: `object` for the whole frame (a signal during its dispatch), and
// `turn`, which it borrows one after another (each running listener's object, see Callback::callIn_)
// and which is null between turns. One frame instead of two nested ones: a dispatch borrows the signal
// and its listeners with a single link into the thread's frames.
struct BorrowPair : Borrow {
    explicit BorrowPair(const Object* o) noexcept : Borrow(o, onMain) { pair = true; }
    // Lets go of the object borrowed for a turn, freeing it when its last reference went meanwhile.
    void letGoTurn_() noexcept {
        if (turnReleased) [[unlikely]] return letGoTurnReleased_();
        turn = nullptr;
    }
    // Ends the frame in its place, before its destructor (see BorrowPairEnd).
    void endPairOnMain_(Borrow* frameBelow) noexcept {
        if (turnReleased) [[unlikely]] letGoTurnReleased_();
        endOnMain_(frameBelow);
    }
    const Object* turn = nullptr;
    bool turnReleased = false;  // the last reference to `turn` went during its turn

private:
    void letGoTurnReleased_() noexcept;
};

// Ends the pair frame declared just before it, as BorrowEnd ends a frame of one object.
struct BorrowPairEnd {
    explicit BorrowPairEnd(BorrowPair& frame) noexcept : frame(frame), below(frame.below) {}
    BorrowPairEnd(const BorrowPairEnd&) = delete;
    BorrowPairEnd& operator=(const BorrowPairEnd&) = delete;
    ~BorrowPairEnd() { frame.endPairOnMain_(below); }
    BorrowPair& frame;
    Borrow* const below;
};

// One frame that borrows several objects at once, as a Borrow borrows one: a dispatch along a path of
// objects keeps the whole path with a single frame. The objects must be alive when the frame starts;
// the array must outlive the frame and keep its objects meanwhile.
struct BorrowSpan : Borrow {
    struct Entry {
        Object* object;
        bool released;  // the last reference went while the frame stood (cleared by the frame)
    };
    BorrowSpan(Entry* entries, size_t count) noexcept;
    // Where the entry of o is, or null when the frame does not borrow o.
    Entry* find(const Object* o) const noexcept {
        for (size_t i = 0; i < count; ++i)
            if (entries[i].object == o) return &entries[i];
        return nullptr;
    }
    Entry* entries;
    size_t count;
};
}  // namespace detail

// Base of every reference type. The count starts at one: make<T>() adopts that reference, so a
// constructor may hand out Ref<T>(this) without the object dying when that Ref goes.
class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    void retain_() const noexcept { refs_.fetch_add(1, std::memory_order_relaxed); }
    void release_() const noexcept {
        if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) destroy_();
    }
    int32_t refCount_() const noexcept { return refs_.load(std::memory_order_relaxed); }

    // The registered class of this object, or null when its class registered none.
    virtual const ClassInfo* classInfo_() const;
    // The runtime's string form of this object.
    virtual String toString() const;
    // Called once by make<T>() right after the constructor returned, on the finished object.
    virtual void constructed_() {}

    // Per-object dynamic fields, for classes that allow names they do not declare; null until used.
    Anon* dynamicFields_() const noexcept { return fields_; }
    Anon& ensureDynamicFields_();

    // Takes a strong reference when the object is still alive; the weak block keeps the answer safe.
    detail::WeakBlock* weakBlock_() const;
    // Whether a weak reference (a bound callback, a weak key) points here.
    bool weaklyHeld_() const noexcept {
        const detail::WeakBlock* b = weak_.load(std::memory_order_acquire);
        return b && b->refs.load(std::memory_order_relaxed) > 1;
    }

private:
    friend bool detail::tryRetain(Object* o) noexcept;
    friend void detail::freeDeferredSlow() noexcept;
    friend struct detail::Borrow;
    friend struct detail::BorrowPair;
    // The last reference went: frees the object, or leaves it to the borrowing frame that stands.
    void destroy_() const noexcept;
    void free_() const noexcept;
    // The outermost frame borrowing a released object ended.
    void borrowEnded_() const noexcept;

    mutable std::atomic<int32_t> refs_{1};
    mutable std::atomic<detail::WeakBlock*> weak_{nullptr};
    Anon* fields_ = nullptr;
};

namespace detail {
// An object that nothing releases: where a frame that borrows one object after another points
// between them when nothing else is at hand (Borrow::letGo_).
extern const Object kNothingBorrowed;
Object* aliveElsewhere(const WeakBlock& b) noexcept;
inline Object* WeakBlock::alive() const noexcept {
    if (!onMainThread()) [[unlikely]]
        return aliveElsewhere(*this);
    return aliveOnMain();
}
inline Object* WeakBlock::aliveOnMain() const noexcept {
    Object* o = object.load(std::memory_order_acquire);
    return o && (o->refCount_() > 0 || borrowedRelease(o)) ? o : nullptr;
}
inline Borrow::Borrow(const Object* o) noexcept : object(o) {
    if (onMainThread()) [[likely]] {
        below = tBorrowed;
        tBorrowed = this;
    } else {
        held = true;
        o->retain_();
    }
}
inline Borrow::~Borrow() {
    if (ended) return;
    if (held || !object) [[unlikely]] {
        endSpan_();  // a span, or a frame off the main thread
        return;
    }
    tBorrowed = below;
    if (released) [[unlikely]] object->borrowEnded_();
    if (!below) freeDeferred();
}
}  // namespace detail

// A strong, atomically counted reference.
template <class T>
class Ref {
public:
    using element_type = T;
    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    explicit Ref(T* p) noexcept : p_(p) { if (p_) p_->retain_(); }
    Ref(const Ref& o) noexcept : p_(o.p_) { if (p_) p_->retain_(); }
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) noexcept : p_(o.get()) { if (p_) p_->retain_(); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(Ref<U>&& o) noexcept : p_(o.leak_()) {}
    ~Ref() { if (p_) p_->release_(); }

    Ref& operator=(Ref o) noexcept { std::swap(p_, o.p_); return *this; }

    // Takes over a reference that the caller already owns (the one make<T>() starts with).
    static Ref adopt(T* p) noexcept { Ref r; r.p_ = p; return r; }
    T* leak_() noexcept { return std::exchange(p_, nullptr); }

    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    void reset() noexcept { Ref().swap(*this); }
    void swap(Ref& o) noexcept { std::swap(p_, o.p_); }

    friend bool operator==(const Ref& a, const Ref& b) noexcept { return a.p_ == b.p_; }
    friend bool operator==(const Ref& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }

private:
    T* p_ = nullptr;
};

template <class T, class... A>
Ref<T> make(A&&... args) {
    Ref<T> r = Ref<T>::adopt(new T(std::forward<A>(args)...));
    r->constructed_();
    return r;
}

// The object as T when it is one, else null.
template <class T, class U>
Ref<T> cast(const Ref<U>& r) noexcept {
    return Ref<T>(dynamic_cast<T*>(r.get()));
}

// A reference that does not keep its object alive and reads null once the object died.
template <class T>
class WeakRef {
public:
    WeakRef() noexcept = default;
    WeakRef(std::nullptr_t) noexcept {}
    explicit WeakRef(const T* p) : block_(p ? p->weakBlock_() : nullptr), ptr_(const_cast<T*>(p)) {
        if (block_) block_->retain();
    }
    WeakRef(const Ref<T>& r) : WeakRef(r.get()) {}
    WeakRef(const WeakRef& o) noexcept : block_(o.block_), ptr_(o.ptr_) { if (block_) block_->retain(); }
    WeakRef(WeakRef&& o) noexcept : block_(std::exchange(o.block_, nullptr)), ptr_(std::exchange(o.ptr_, nullptr)) {}
    ~WeakRef() { if (block_) block_->release(); }
    WeakRef& operator=(WeakRef o) noexcept {
        std::swap(block_, o.block_);
        std::swap(ptr_, o.ptr_);
        return *this;
    }

    // A strong reference to the object, or null when it died.
    Ref<T> lock() const noexcept {
        if (!block_) return nullptr;
        block_->acquire();
        Ref<T> r;
        Object* o = block_->object.load(std::memory_order_relaxed);
        if (o && tryRetain(o)) r = Ref<T>::adopt(ptr_);
        block_->unlock();
        return r;
    }
    // The object without taking a reference, or null when it died: for a caller on the main thread
    // that borrows it (detail::Borrow) or holds it otherwise for as long as it uses the pointer. Another
    // thread takes a reference with lock().
    T* get_() const noexcept { return block_ && block_->alive() ? ptr_ : nullptr; }
    // The same for a caller that knows it runs on the main thread.
    T* getOnMain_() const noexcept { return block_ && block_->aliveOnMain() ? ptr_ : nullptr; }
    // Whether the object died (on a thread other than the main one, a snapshot).
    bool expired() const noexcept { return !block_ || !block_->alive(); }
    // Identity of the referenced object that stays unique while this reference lives.
    const void* identity_() const noexcept { return block_; }

private:
    static bool tryRetain(Object* o) noexcept;
    detail::WeakBlock* block_ = nullptr;
    T* ptr_ = nullptr;
};

template <class T>
bool WeakRef<T>::tryRetain(Object* o) noexcept { return detail::tryRetain(o); }

}  // namespace rt
