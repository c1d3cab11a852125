#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "runtime/Callback.h"
#include "runtime/Thrown.h"

namespace {

struct X : rt::Object {
    int n = 0;
    void f(int v) { n += v; }
    void g(int v) { n -= v; }
    int get() const { return n; }
};

TEST(CallbackTest, IdentityOfBoundMethodsAndLambdas) {
    auto a = rt::make<X>();
    auto b = rt::make<X>();
    rt::Callback<void(int)> af1 = rt::bind(a.get(), &X::f);
    rt::Callback<void(int)> af2 = rt::bind(a.get(), &X::f);
    rt::Callback<void(int)> ag = rt::bind(a.get(), &X::g);
    rt::Callback<void(int)> bf = rt::bind(b.get(), &X::f);
    rt::Callback<void(int)> l1 = [](int) {};
    rt::Callback<void(int)> l2 = [](int) {};
    rt::Callback<void(int)> l1copy = l1;

    EXPECT_EQ(af1, af2);
    EXPECT_NE(af1, ag);
    EXPECT_NE(af1, bf);
    EXPECT_EQ(l1, l1copy);
    EXPECT_NE(l1, l2);
    EXPECT_NE(l1, af1);
    EXPECT_EQ(rt::Callback<void(int)>(), rt::Callback<void(int)>(nullptr));
}

TEST(CallbackTest, CallsReachTheObject) {
    auto a = rt::make<X>();
    rt::bind(a.get(), &X::f)(5);
    rt::Callback<int()> get = rt::bind(static_cast<const X*>(a.get()), &X::get);
    EXPECT_EQ(get(), 5);
}

TEST(CallbackTest, NullCallbackThrowsNullFunctionPointer) {
    rt::Callback<void()> none;
    try {
        none();
        FAIL() << "no throw";
    } catch (const rt::Thrown& t) {
        EXPECT_STREQ(t.what(), "Null Function Pointer");
    }
}

// A listener whose call may drop the last reference to its own object. `trail` records, in order, what
// the method saw after the drop and when the destructor ran; ASan reports any use of freed memory.
struct Dropper : rt::Object {
    static inline std::string trail;
    static inline rt::Ref<Dropper> holder;  // the only strong reference, when a test sets it
    ~Dropper() override { trail += "~"; }
    std::string name = "dropper";
    rt::Callback<void(int)> again;  // a call back into this object, for nesting
    rt::Ref<Dropper>* reattach = nullptr;

    void onValue(int v) {
        if (v == 2 && again) again(1);  // nested: the inner call drops the object
        if (v == 1 || v == 3) holder.reset();
        if (reattach) *reattach = rt::Ref<Dropper>(this);
        rt::WeakRef<Dropper> self(this);
        trail += name + (self.lock() ? "+" : "-");  // still itself, and still reachable weakly
        if (v == 3) rt::throwValue("boom");
    }
};

TEST(CallbackTest, CallBorrowsItsObjectUntilItReturns) {
    struct Case {
        const char* name;
        int value;
        bool nested, reattach;
        std::string trail;  // what the calls saw, and where the object was freed
        bool survives;
    };
    const Case cases[] = {
        {"drops itself", 1, false, false, "dropper+~", false},
        {"dropped by a nested call", 2, true, false, "dropper+dropper+~", false},
        {"drops itself, then attaches itself again", 1, false, true, "dropper+", true},
        {"drops itself and throws", 3, false, false, "dropper+~", false},
    };
    for (const Case& c : cases) {
        Dropper::trail.clear();
        rt::Ref<Dropper> kept;
        Dropper::holder = rt::make<Dropper>();
        rt::WeakRef<Dropper> weak(Dropper::holder);
        rt::Callback<void(int)> cb = rt::bind(Dropper::holder.get(), &Dropper::onValue);
        if (c.nested) Dropper::holder->again = cb;
        if (c.reattach) Dropper::holder->reattach = &kept;
        try {
            cb(c.value);
        } catch (const rt::Thrown&) {
            EXPECT_EQ(c.value, 3) << c.name;
        }
        EXPECT_EQ(Dropper::trail, c.trail) << c.name;
        EXPECT_EQ(!weak.expired(), c.survives) << c.name;
        EXPECT_EQ(cb.expired(), !c.survives) << c.name;
        cb(0);  // a dead object's callback does nothing
        if (kept) kept->again = nullptr;
    }
    Dropper::trail.clear();
}

// One frame over several objects: each dropped during the frame stays whole and weakly reachable until
// the frame ends, also past an inner frame of its own; one attached again meanwhile lives on.
TEST(CallbackTest, ASpanFrameKeepsEachOfItsObjectsUntilItEnds) {
    struct Noted : rt::Object {
        std::string& trail;
        char name;
        Noted(std::string& t, char n) : trail(t), name(n) {}
        ~Noted() override { trail += name; }
    };
    std::string trail;
    rt::Ref<Noted> a = rt::make<Noted>(trail, 'a'), b = rt::make<Noted>(trail, 'b'), c = rt::make<Noted>(trail, 'c');
    rt::WeakRef<Noted> wa(a), wb(b), wc(c);
    rt::Ref<Noted> again;
    {
        rt::detail::BorrowSpan::Entry path[] = {{a.get(), false}, {b.get(), false}, {c.get(), false}};
        rt::detail::BorrowSpan keep(path, 3);
        a = nullptr;
        {
            rt::detail::Borrow inner(b.get());
            b = nullptr;
        }
        Noted* cp = c.get();
        c = nullptr;
        EXPECT_EQ(trail, "");
        EXPECT_TRUE(wa.lock() && wb.lock() && wc.lock());
        again = rt::Ref<Noted>(cp);
    }
    EXPECT_EQ(trail, "ab");
    EXPECT_TRUE(wa.expired() && wb.expired());
    EXPECT_EQ(wc.lock(), again);
}

TEST(CallbackTest, LambdaStateOutlivesItsCallbackDuringTheCall) {
    std::string seen;
    rt::Callback<void()> slot;
    slot = [&slot, &seen, text = std::string(100, 'x')] {
        slot = nullptr;  // frees this callback's state, which the call still reads
        seen = text;
    };
    slot();
    EXPECT_EQ(seen, std::string(100, 'x'));
    EXPECT_FALSE(slot);
}

// The main thread borrows a listener's object while a worker holds its only strong reference and drops
// it in the middle of the call: the object must stay whole until the call returns, then go.
struct Shared : rt::Object {
    static inline std::atomic<int> freed{0};
    ~Shared() override { freed.fetch_add(1); }
    std::string text = std::string(64, 'y');
    std::atomic<int>* step = nullptr;
    std::string seen;
    void onCall() {
        step->store(1);                          // let the worker drop its reference
        while (step->load() != 2) std::this_thread::yield();
        seen = text;                             // the object's memory, after its last reference went
        EXPECT_EQ(freed.load(), 0);
    }
};

TEST(CallbackTest, ObjectDroppedOnAnotherThreadDuringAMainThreadCallLivesUntilTheCallEnds) {
    Shared::freed = 0;
    std::atomic<int> step{0};
    auto obj = rt::make<Shared>();
    obj->step = &step;
    rt::WeakRef<Shared> weak(obj);
    rt::Callback<void()> cb = rt::bind(obj.get(), &Shared::onCall);
    std::thread worker([held = std::move(obj), &step]() mutable {
        while (step.load() != 1) std::this_thread::yield();
        held = nullptr;  // the last strong reference goes here, on the worker
        step.store(2);
    });
    cb();
    worker.join();
    EXPECT_EQ(Shared::freed.load(), 1);  // freed by the main thread once its call was over
    EXPECT_TRUE(weak.expired());
}

TEST(CallbackTest, ObjectDroppedOnAnotherThreadIsDeadAtOnceAndFreedAtTheNextMainThreadCall) {
    Shared::freed = 0;
    auto obj = rt::make<Shared>();
    rt::WeakRef<Shared> weak(obj);
    std::thread([held = std::move(obj)]() mutable { held = nullptr; }).join();
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(weak.lock());
    rt::Callback<void()> noop = [] {};
    noop();
    EXPECT_EQ(Shared::freed.load(), 1);
}

}  // namespace
