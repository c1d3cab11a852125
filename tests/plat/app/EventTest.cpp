#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "plat/app/Event.h"
#include "runtime/Thrown.h"

namespace plat::app {
namespace {

using Signal = Event<int>;

// Records the order of calls by name.
struct Log {
    std::string calls;
    Signal::Listener make(char name) {
        return [this, name](int) { calls += name; };
    }
};

TEST(EventTest, PriorityOrder) {
    auto s = rt::make<Signal>();
    Log log;
    s->add(log.make('A'), false, 0);
    s->add(log.make('B'), false, 5);
    s->add(log.make('C'), false, 0);
    s->add(log.make('D'), false, -1);
    s->add(log.make('E'), false, 5);
    s->add(log.make('L'), false, INT32_MIN);
    s->add(log.make('F'), false, INT32_MAX);
    s->dispatch(0);
    EXPECT_EQ(log.calls, "FBEACDL");
}

TEST(EventTest, OnceAndRepeatedListeners) {
    auto s = rt::make<Signal>();
    int calls = 0;
    Signal::Listener f = [&calls](int) { ++calls; };
    s->add(f);
    s->add(f);
    s->dispatch(0);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(s->has(f));
    s->remove(f);
    EXPECT_FALSE(s->has(f));
    EXPECT_EQ(s->size(), 0u);

    // Once-only beside permanent: both run, then only the entry that ran once goes.
    calls = 0;
    s->add(f, true);
    s->add(f, false);
    s->dispatch(0);
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(s->size(), 1u);
    EXPECT_TRUE(s->repeat_list_()[0]);
    s->dispatch(0);
    EXPECT_EQ(calls, 3);
}

TEST(EventTest, CancelStopsTheRestUntilTheNextDispatch) {
    auto s = rt::make<Signal>();
    Log log;
    s->add(log.make('A'));
    s->add([&](int) { log.calls += 'B'; s->cancel(); });
    s->add(log.make('C'));
    s->dispatch(0);
    EXPECT_EQ(log.calls, "AB");
    EXPECT_TRUE(s->canceled);
    s->removeAll();
    s->add(log.make('X'));
    s->cancel();
    s->dispatch(0);  // a cancel outside a dispatch does not stop the next one
    EXPECT_EQ(log.calls, "ABX");
    EXPECT_FALSE(s->canceled);
}

TEST(EventTest, ChangesDuringADispatch) {
    auto s = rt::make<Signal>();
    Log log;
    // A removes itself: B and C still run.
    Signal::Listener a;
    a = [&](int) { log.calls += 'A'; s->remove(a); };
    s->add(a);
    s->add(log.make('B'));
    s->add(log.make('C'));
    s->dispatch(0);
    EXPECT_EQ(log.calls, "ABC");

    // An entry added behind the cursor runs in the same dispatch; one removed before its turn does not.
    auto t = rt::make<Signal>();
    std::string calls;
    Signal::Listener late = [&](int) { calls += 'L'; };
    Signal::Listener victim = [&](int) { calls += 'V'; };
    t->add([&](int) { calls += '1'; t->add(late, false, -5); t->remove(victim); });
    t->add(victim);
    t->dispatch(0);
    EXPECT_EQ(calls, "1L");

    // removeAll by a listener ends the dispatch.
    auto u = rt::make<Signal>();
    calls.clear();
    u->add([&](int) { calls += 'R'; u->removeAll(); });
    u->add([&](int) { calls += 'Z'; });
    u->dispatch(0);
    EXPECT_EQ(calls, "R");

    // A removal inside a nested dispatch keeps the outer dispatch in step: it goes on with the entry
    // that moved into the place of the one it ran.
    auto n = rt::make<Signal>();
    calls.clear();
    Signal::Listener first;
    first = [&](int v) {
        calls += 'A' + std::to_string(v);
        if (v == 0) n->dispatch(1);
    };
    n->add(first);
    n->add([&](int v) {
        calls += 'B' + std::to_string(v);
        if (v == 1) n->remove(first);
    });
    n->add([&](int v) { calls += 'C' + std::to_string(v); });
    n->dispatch(0);
    EXPECT_EQ(calls, "A0A1B1C1B0C0");
}

TEST(EventTest, NullListenerThrowsAndStays) {
    auto s = rt::make<Signal>();
    Log log;
    s->add(log.make('A'));
    s->add(nullptr, true);
    s->add(log.make('C'));
    try {
        s->dispatch(0);
        FAIL();
    } catch (const rt::Thrown& t) {
        EXPECT_STREQ(t.what(), "Null Function Pointer");
    }
    EXPECT_EQ(log.calls, "A");
    EXPECT_EQ(s->size(), 3u);
}

TEST(EventTest, ThrowingOnceListenerStays) {
    auto s = rt::make<Signal>();
    s->add([](int) { rt::throwValue(rt::Dynamic("boom")); }, true);
    EXPECT_THROW(s->dispatch(0), rt::Thrown);
    EXPECT_EQ(s->size(), 1u);
}

TEST(EventTest, NestedDispatchSharesCanceled) {
    auto s = rt::make<Signal>();
    std::string calls;
    int depth = 0;
    s->add([&](int v) {
        calls += 'A' + static_cast<char>(v);
        if (depth++ == 0) s->dispatch(1);
    });
    s->add([&](int v) {
        calls += 'X' + static_cast<char>(v);
        if (v == 1) s->cancel();
    });
    s->add([&](int) { calls += 'C'; });
    s->dispatch(0);
    // Inner: B (A at 1, no recursion), then Y cancels; the outer stops on the shared flag once A returns.
    EXPECT_EQ(calls, "ABY");
}

struct Owner : rt::Object {
    int heard = 0;
    void on(int v) { heard += v; }
};

TEST(EventTest, BoundMethodsMatchWhenBoundAgain) {
    auto s = rt::make<Signal>();
    auto o = rt::make<Owner>();
    s->add(rt::bind(o.get(), &Owner::on));
    EXPECT_TRUE(s->has(rt::bind(o.get(), &Owner::on)));
    s->dispatch(2);
    EXPECT_EQ(o->heard, 2);
    s->remove(rt::bind(o.get(), &Owner::on));
    EXPECT_EQ(s->size(), 0u);
}

// Listeners whose objects the test owns through `owners`; a call may release owners (its own included)
// and the signal itself, and must then see its members intact until it returns (ASan checks).
struct Member : rt::Object {
    std::string* log = nullptr;
    char name = '?';
    std::function<void()> action;
    ~Member() override { *log += '~', *log += name; }
    void on(int) {
        *log += name;
        if (action) std::exchange(action, nullptr)();
        *log += name;  // still itself
    }
};

TEST(EventTest, ListenersMayReleaseObjectsAndTheSignalMidDispatch) {
    struct Case {
        const char* name;
        std::function<void(std::vector<rt::Ref<Member>>&, rt::Ref<Signal>&)> action;  // b's action
        std::string log;
    };
    const Case cases[] = {
        {"b releases itself", [](auto& o, auto&) { o[1].reset(); }, "aabb~bcc"},
        {"b releases a later listener's object", [](auto& o, auto&) { o[2].reset(); }, "aab~cb"},
        {"b releases an earlier one", [](auto& o, auto&) { o[0].reset(); }, "aab~abcc"},
        {"b releases every object", [](auto& o, auto&) { o.clear(); }, "aab~a~cb~b"},
        {"b releases the signal", [](auto&, auto& s) { s.reset(); }, "aabbcc"},
        {"b removes itself and c", [](auto& o, auto& s) {
             s->remove(rt::bind(o[1].get(), &Member::on));
             s->remove(rt::bind(o[2].get(), &Member::on));
         }, "aabb"},
    };
    for (const Case& c : cases) {
        std::string log;
        auto s = rt::make<Signal>();
        rt::WeakRef<Signal> weakSignal(s);
        std::vector<rt::Ref<Member>> owners;
        for (char n : {'a', 'b', 'c'}) {
            owners.push_back(rt::make<Member>());
            owners.back()->log = &log;
            owners.back()->name = n;
            s->add(rt::bind(owners.back().get(), &Member::on));
        }
        Signal* raw = s.get();  // s may go during the dispatch
        owners[1]->action = [&owners, &s, &c] { c.action(owners, s); };
        raw->dispatch(0);
        EXPECT_EQ(log, c.log) << c.name;
        EXPECT_EQ(weakSignal.expired(), !s) << c.name;  // a released signal went when its dispatch ended
        owners.clear();
    }
}

// A listener that drops the last reference to its object (and to the signal) and then throws: the
// exception leaves the dispatch, and what it dropped goes as the dispatch ends (ASan and LSan check).
TEST(EventTest, AThrowingListenerMayReleaseItsObjectAndTheSignal) {
    for (bool dropSignal : {false, true}) {
        std::string log;
        auto s = rt::make<Signal>();
        rt::WeakRef<Signal> weakSignal(s);
        auto m = rt::make<Member>();
        m->log = &log;
        m->name = 'm';
        s->add(rt::bind(m.get(), &Member::on));
        Signal* raw = s.get();
        m->action = [&] {
            m = nullptr;
            if (dropSignal) s = nullptr;
            rt::throwValue(rt::Dynamic("boom"));
        };
        EXPECT_THROW(raw->dispatch(0), rt::Thrown);
        EXPECT_EQ(log, "m~m") << dropSignal;
        EXPECT_EQ(weakSignal.expired(), dropSignal);
    }
}

// A lambda listener may hold the last reference to what the dispatch still uses: its own state (gone
// when the lambda removes every listener), another listener's object or the signal (gone when the
// once-only lambda is removed after its call). The state stays intact until the lambda returns, a
// listener whose object went is skipped, and the signal lives until the dispatch ends (ASan checks).
TEST(EventTest, LambdaListenersMayHoldTheLastReferences) {
    struct Case {
        const char* name;
        bool holdsSignal, holdsC, removesAll;
        std::string log;
    };
    const Case cases[] = {
        {"holds c's object", false, true, false, "aaL~c"},
        {"holds the signal", true, false, false, "aaLcc"},
        {"removes every listener and reads its state", false, false, true, "aaLL"},
    };
    for (const Case& c : cases) {
        std::string log;
        auto s = rt::make<Signal>();
        rt::WeakRef<Signal> weakSignal(s);
        std::vector<rt::Ref<Member>> owners;
        for (char n : {'a', 'c'}) {
            owners.push_back(rt::make<Member>());
            owners.back()->log = &log;
            owners.back()->name = n;
        }
        s->add(rt::bind(owners[0].get(), &Member::on));
        rt::Ref<Member> held = c.holdsC ? owners[1] : nullptr;
        rt::Ref<Signal> heldSignal = c.holdsSignal ? s : nullptr;
        Signal* raw = s.get();
        raw->add([held, heldSignal, raw, &log, &c, mark = std::string("L")](int) {
            log += mark;
            if (c.removesAll) raw->removeAll();
            if (c.removesAll) log += mark;  // its state outlives the removal until it returns
        }, true);
        raw->add(rt::bind(owners[1].get(), &Member::on));
        held = nullptr;
        heldSignal = nullptr;
        if (c.holdsC) owners.pop_back();
        if (c.holdsSignal) s = nullptr;
        raw->dispatch(0);
        EXPECT_EQ(log, c.log) << c.name;
        EXPECT_EQ(weakSignal.expired(), c.holdsSignal) << c.name;  // freed when its dispatch ended
        owners.clear();
    }
}

TEST(EventTest, ASharedSignalMayBeDispatchedByThreadsTogether) {
    auto s = rt::make<Signal>();
    s->shareAcrossThreads_();
    std::atomic<int> calls{0};
    for (int i = 0; i < 4; ++i) s->add([&calls](int v) { calls.fetch_add(v, std::memory_order_relaxed); });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&s] {
            for (int i = 0; i < 2000; ++i) s->dispatch(1);
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(calls.load(), 4 * 4 * 2000);
}

// A listener whose method a worker runs (a pool's doWork) while the main thread drops the last
// reference to its object: the worker's call holds the object, which goes only when the call returns.
// On the main thread the same call only borrows it (no reference taken).
struct Job : rt::Object {
    static inline std::atomic<int> freed{0};
    static inline std::atomic<int> refsSeen{0};
    std::latch entered{1}, resume{1};
    bool waits = false;
    ~Job() override { freed.fetch_add(1); }
    void run(int) {
        refsSeen = refCount_();
        if (!waits) return;
        entered.count_down();
        resume.wait();
        refsSeen = refCount_();  // members intact after the main thread's release (ASan checks)
    }
};

TEST(EventTest, AWorkerHoldsItsListenersObjectUntilTheCallReturns) {
    Job::freed = 0;
    auto s = rt::make<Signal>();
    auto job = rt::make<Job>();
    s->add(rt::bind(job.get(), &Job::run));

    s->dispatch(0);
    EXPECT_EQ(Job::refsSeen.load(), 1);  // the main thread borrows

    job->waits = true;
    Job* raw = job.get();
    std::thread worker([&s] { s->dispatch(0); });
    raw->entered.wait();
    EXPECT_EQ(Job::refsSeen.load(), 2);  // the worker holds a reference
    job = nullptr;                       // the main thread's last reference
    EXPECT_EQ(Job::freed.load(), 0);
    raw->resume.count_down();
    worker.join();
    EXPECT_EQ(Job::refsSeen.load(), 1);
    // The worker's release was the last: the object reads dead at once, and the main thread frees it
    // at the end of its next call, as it might have been borrowing it.
    EXPECT_EQ(Job::freed.load(), 0);
    s->dispatch(0);  // the listener whose object is gone is skipped
    EXPECT_EQ(Job::freed.load(), 1);
}

}  // namespace
}  // namespace plat::app
