#include <atomic>
#include <cstdlib>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "kite/events/Event.h"
#include "kite/events/EventDispatcher.h"
#include "kite/KiteTest.h"
#include "runtime/Thrown.h"

// Counts allocations while a test asks for it; the replacement serves the whole test program.
namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
}  // namespace

// Kept out of line so that the compiler does not pair an inlined free() with operator new.
__attribute__((noinline)) void* operator new(std::size_t n) {
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// The nothrow form too: a library allocating with it and freeing through the plain delete must meet
// one allocator (the sanitizer reports a mismatch otherwise).
__attribute__((noinline)) void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace kite::events {
namespace {

using DispatcherTest = KiteTest;

// Named listeners that write their name to a log, and on their first call run an action.
struct Harness {
    rt::Ref<EventDispatcher> d = rt::make<EventDispatcher>();
    std::string log;
    std::map<char, EventListener> fns;
    std::map<char, std::function<void(Harness&)>> actions;

    EventListener& fn(char name) {
        auto it = fns.find(name);
        if (it != fns.end()) return it->second;
        return fns[name] = EventListener([this, name](Event&) {
                   log += name;
                   auto a = actions.find(name);
                   if (a != actions.end()) {
                       auto act = std::move(a->second);
                       actions.erase(a);
                       act(*this);
                   }
               });
    }
    void add(char name, int32_t priority = 0, bool capture = false) {
        d->addEventListener("e", fn(name), capture, priority);
    }
    void remove(char name, bool capture = false) { d->removeEventListener("e", fn(name), capture); }
    std::string dispatch(int32_t phase = 2) {
        log.clear();
        auto e = rt::make<Event>("e");
        e->eventPhase = phase;
        d->dispatchEvent(*e);
        return log;
    }
    // Inside a listener: dispatches again and brackets what that nested dispatch called.
    void nested() {
        log += '[';
        auto e = rt::make<Event>("e");
        d->dispatchEvent(*e);
        log += ']';
    }
};

TEST_F(DispatcherTest, PriorityOrderAndRegistrations) {
    Harness h;
    h.add('a', 0);
    h.add('b', 5);
    h.add('c', 0);
    h.add('d', 5);
    EXPECT_EQ(h.dispatch(), "bdac");

    h.add('a', 10);  // already registered: keeps priority 0
    EXPECT_EQ(h.dispatch(), "bdac");
    h.add('a', 10, true);  // the other phase is a second registration
    EXPECT_EQ(h.dispatch(1), "a");
    h.remove('a', true);
    EXPECT_EQ(h.dispatch(1), "");
    EXPECT_EQ(h.dispatch(3), "bdac");
}

struct Target : rt::Object {
    int calls = 0;
    void onEvent(Event&) { ++calls; }
};

TEST_F(DispatcherTest, BoundMethodIsOneListener) {
    auto d = rt::make<EventDispatcher>();
    auto t = rt::make<Target>();
    d->addEventListener("e", rt::bind(t.get(), &Target::onEvent));
    d->addEventListener("e", rt::bind(t.get(), &Target::onEvent));
    auto e = rt::make<Event>("e");
    d->dispatchEvent(*e);
    EXPECT_EQ(t->calls, 1);
    d->removeEventListener("e", rt::bind(t.get(), &Target::onEvent));
    EXPECT_FALSE(d->hasEventListener("e"));
}

TEST_F(DispatcherTest, DeadBoundListenerIsSkippedAndDropped) {
    auto d = rt::make<EventDispatcher>();
    auto t = rt::make<Target>();
    d->addEventListener("e", rt::bind(t.get(), &Target::onEvent));
    int other = 0;
    EventListener counter([&](Event&) { ++other; });
    d->addEventListener("e", counter);
    t.reset();
    auto e = rt::make<Event>("e");
    d->dispatchEvent(*e);
    EXPECT_EQ(other, 1);
    // A new object, perhaps at the old address, is a new listener and the dead one goes on this add.
    auto t2 = rt::make<Target>();
    d->addEventListener("e", rt::bind(t2.get(), &Target::onEvent));
    EXPECT_EQ(d->listeners_("e")->list.size(), 2u);
    d->dispatchEvent(*e);
    EXPECT_EQ(t2->calls, 1);
}

// Listeners a, b, c in that order; b's first call does something. Who runs in that dispatch and in
// the next one, by the rules of adding, removing and nesting during a dispatch.
TEST_F(DispatcherTest, ReentrancyRules) {
    struct Case {
        const char* name;
        std::function<void(Harness&)> action;
        std::string during, after;
    };
    const Case cases[] = {
        {"add", [](Harness& h) { h.add('d'); }, "abc", "abcd"},
        {"add higher priority", [](Harness& h) { h.add('d', 9); }, "abc", "dabc"},
        {"remove later", [](Harness& h) { h.remove('c'); }, "ab", "ab"},
        {"remove earlier", [](Harness& h) { h.remove('a'); }, "abc", "bc"},
        {"remove self", [](Harness& h) { h.remove('b'); }, "abc", "ac"},
        {"remove self and earlier", [](Harness& h) { h.remove('b'), h.remove('a'); }, "abc", "c"},
        {"remove all", [](Harness& h) { h.remove('a'), h.remove('b'), h.remove('c'); }, "ab", ""},
        {"nested", [](Harness& h) { h.nested(); }, "ab[abc]c", "abc"},
        {"add then nested", [](Harness& h) { h.add('d'), h.nested(); }, "ab[abcd]c", "abcd"},
        {"add then remove later", [](Harness& h) { h.add('d'), h.remove('c'); }, "ab", "abd"},
        {"add then remove earlier", [](Harness& h) { h.add('d'), h.remove('a'); }, "abc", "bcd"},
        {"nested removes later", [](Harness& h) {
             h.actions['a'] = [](Harness& g) { g.remove('c'); };
             h.nested();
         }, "ab[ab]", "ab"},
        {"remove all then re-add", [](Harness& h) {
             h.remove('a'), h.remove('b'), h.remove('c'), h.add('c');
         }, "ab", "c"},
    };
    for (const Case& c : cases) {
        Harness h;
        h.add('a');
        h.add('b');
        h.add('c');
        h.actions['b'] = c.action;
        EXPECT_EQ(h.dispatch(), c.during) << c.name;
        EXPECT_EQ(h.dispatch(), c.after) << c.name;
        if (const auto* slot = h.d->listeners_("e")) {
            EXPECT_FALSE(slot->walking()) << c.name;
        }
    }
}

TEST_F(DispatcherTest, ResultStopsAndTargets) {
    auto d = rt::make<EventDispatcher>();
    auto e = rt::make<Event>("e", false, true);
    EXPECT_TRUE(d->dispatchEvent(*e));  // nobody listens
    std::string log;
    EventListener first([&](Event& ev) { log += '1', ev.stopPropagation(); });
    EventListener second([&](Event& ev) { log += '2', ev.preventDefault(); });
    EventListener third([&](Event& ev) { log += '3', ev.stopImmediatePropagation(); });
    EventListener fourth([&](Event&) { log += '4'; });
    for (auto* l : {&first, &second, &third, &fourth}) d->addEventListener("e", *l);
    EXPECT_FALSE(d->dispatchEvent(*e));
    EXPECT_EQ(log, "123");
    auto notCancelable = rt::make<Event>("e");
    EXPECT_TRUE(d->dispatchEvent(*notCancelable));

    auto owner = rt::make<EventDispatcher>();
    auto inner = rt::make<EventDispatcher>(owner.get());
    rt::Ref<rt::Object> seenTarget, seenCurrent;
    inner->addEventListener("e", EventListener([&](Event& ev) {
        seenTarget = ev.get_target();
        seenCurrent = ev.get_currentTarget();
    }));
    auto again = rt::make<Event>("e");
    again->set_target(rt::Ref<rt::Object>(d));  // a target from an earlier dispatch is replaced
    inner->dispatchEvent(*again);
    EXPECT_EQ(seenTarget, rt::Ref<rt::Object>(owner));
    EXPECT_EQ(seenCurrent, rt::Ref<rt::Object>(inner));
    EXPECT_EQ(d->toString(), "[object EventDispatcher]");
}

TEST_F(DispatcherTest, MapsGoWithTheLastListener) {
    Harness h;
    h.add('a');
    h.add('b', 0, true);
    h.d->addEventListener("other", h.fn('c'));
    for (const char* type : {"e", "other", "none"}) EXPECT_EQ(h.d->hasEventListener(type), h.d->willTrigger(type));
    h.remove('a');
    EXPECT_TRUE(h.d->hasEventListener("e"));  // the capture registration is left
    h.remove('b', true);
    h.d->removeEventListener("other", h.fn('c'));
    EXPECT_FALSE(h.d->hasEventListener("e"));
    EXPECT_EQ(h.d->listenedTypes_(), 0u);
    h.add('a');
    EXPECT_EQ(h.dispatch(), "a");
}

// Listeners that empty their own type's list, spread the dispatcher over more types than it holds in
// place, and clear every list mid-walk: each walk ends on its own list, and every list works after.
TEST_F(DispatcherTest, TypeListsStayPutWhileWalksRunOverThem) {
    auto d = rt::make<EventDispatcher>();
    std::string log;
    auto type = [](int i) { return rt::String(std::string("t") + char('0' + i)); };
    EventListener a = [&](Event&) { log += 'a'; }, c = [&](Event&) { log += 'c'; };
    EventListener named = [&](Event& ev) { log += ev.type.str(); };
    EventListener b;
    b = [&](Event&) {
        log += 'b';
        d->removeEventListener("e", a);
        d->removeEventListener("e", b);
        for (int i = 0; i < 4; ++i) d->addEventListener(type(i), named);
        d->addEventListener("e", c);  // into the emptied list, after this walk started
    };
    d->addEventListener("e", a);
    d->addEventListener("e", b);
    auto e = rt::make<Event>("e");
    d->dispatchEvent(*e);
    EXPECT_EQ(log, "ab");
    log.clear();
    d->dispatchEvent(*e);
    EXPECT_EQ(log, "c");
    for (int i = 0; i < 4; ++i) {
        log.clear();
        d->dispatchEvent(*rt::make<Event>(type(i)));
        EXPECT_EQ(log, type(i).str());
    }
    EXPECT_EQ(d->listenedTypes_(), 5u);

    // On a type of the side table: a nested dispatch, then every list cleared, then a re-add.
    d->addEventListener(type(3), EventListener([&](Event&) {
        log += '[';
        d->dispatchEvent(*e);
        d->removeAllListeners_();
        d->addEventListener(type(3), a);
        log += ']';
    }));
    log.clear();
    d->dispatchEvent(*rt::make<Event>(type(3)));
    EXPECT_EQ(log, "t3[c]");
    EXPECT_EQ(d->listenedTypes_(), 1u);
    log.clear();
    d->dispatchEvent(*rt::make<Event>(type(3)));
    d->dispatchEvent(*e);
    EXPECT_EQ(log, "a");
}

TEST_F(DispatcherTest, ThrowingListenerLeavesCursorsClean) {
    for (bool nestedThrow : {false, true}) {
        Harness h;
        h.add('a');
        h.add('b');
        h.add('c');
        if (nestedThrow) {
            h.actions['b'] = [](Harness& g) {
                g.actions['c'] = [](Harness&) { rt::throwValue("boom"); };
                g.nested();
            };
        } else {
            h.actions['b'] = [](Harness&) { rt::throwValue("boom"); };
        }
        try {
            h.dispatch();
            ADD_FAILURE() << "no exception";
        } catch (const rt::Thrown& t) {
            EXPECT_EQ(t.value().toString(), "boom");
        }
        const auto* slot = h.d->listeners_("e");
        ASSERT_NE(slot, nullptr);
        EXPECT_FALSE(slot->walking());
        EXPECT_EQ(h.dispatch(), "abc");
    }
}

TEST_F(DispatcherTest, RepeatedDispatchAllocatesNothing) {
    auto d = rt::make<EventDispatcher>();
    int calls = 0;
    for (int i = 0; i < 8; ++i) d->addEventListener("e", EventListener([&](Event&) { ++calls; }), i % 2 == 0, i);
    auto t = rt::make<Target>();
    d->addEventListener("e", rt::bind(t.get(), &Target::onEvent));
    auto e = rt::make<Event>(rt::String(std::string("e")));  // the type's text, another instance
    d->dispatchEvent(*e);  // the first dispatch may set up the dispatcher's weak side
    gAllocations = 0;
    gCounting = true;
    for (int i = 0; i < 100; ++i) {
        e->eventPhase = 1 + i % 3;
        d->dispatchEvent(*e);
    }
    gCounting = false;
    EXPECT_EQ(gAllocations.load(), 0);
    EXPECT_EQ(calls, 1 * 4 + 100 * 4);
    EXPECT_EQ(t->calls, 1 + 66);  // the target and bubbling phases
}

TEST_F(DispatcherTest, TypesMatchByTextWhicheverStringHoldsIt) {
    // Names that share lengths, prefixes or suffixes, as the lookup's hash reads them.
    const char* types[] = {"", "a", "b", "ab", "abc", "abcd", "abce", "mouseOver", "mouseMove", "mouseDown",
                           "mouseDownOutside", "keyFocusChange", "keyFocusChangf", "a.very.long.type.name.x",
                           "a.very.long.TYPE.name.x"};
    auto d = rt::make<EventDispatcher>();
    std::string heard;
    for (const char* type : types) {
        std::string name = type;
        d->addEventListener(rt::String(name), EventListener([&heard, name](Event&) { heard += "<" + name + ">"; }));
    }
    for (const char* type : types) {
        heard.clear();
        rt::String fresh{std::string(type)};  // equal text, another instance
        EXPECT_TRUE(d->hasEventListener(fresh)) << type;
        auto e = rt::make<Event>(fresh);
        d->dispatchEvent(*e);
        EXPECT_EQ(heard, "<" + std::string(type) + ">");
    }
    EXPECT_FALSE(d->hasEventListener("abcf"));
    EXPECT_FALSE(d->hasEventListener(rt::String()));
}

// A listener object that the test owns through `owners`; its call may release owners (its own
// included) and the dispatcher, and must then see its members intact until it returns (ASan checks).
struct Member : rt::Object {
    std::string* log = nullptr;
    char name = '?';
    std::function<void()> action;
    ~Member() override { *log += '~', *log += name; }
    void on(Event&) {
        *log += name;
        if (action) std::exchange(action, nullptr)();
        *log += name;  // still itself
    }
};

TEST_F(DispatcherTest, ListenersMayReleaseObjectsAndTheDispatcherMidDispatch) {
    using Owners = std::vector<rt::Ref<Member>>;
    struct Case {
        const char* name;
        std::function<void(Owners&, rt::Ref<EventDispatcher>&)> action;  // b's action
        std::string log, next;  // this dispatch, and the next one when the dispatcher lives
    };
    const Case cases[] = {
        {"b releases itself", [](Owners& o, auto&) { o[1].reset(); }, "aabb~bcc", "aacc"},
        {"b releases a later listener's object", [](Owners& o, auto&) { o[2].reset(); }, "aab~cb", "aabb"},
        {"b releases every object", [](Owners& o, auto&) { o.clear(); }, "aab~a~cb~b", ""},
        {"b releases the dispatcher", [](Owners&, auto& d) { d.reset(); }, "aabbcc", ""},
        {"b removes every listener, then releases the dispatcher", [](Owners& o, auto& d) {
             for (const auto& m : o) d->removeEventListener("e", rt::bind(m.get(), &Member::on));
             d.reset();
         }, "aabb", ""},
    };
    for (const Case& c : cases) {
        std::string log;
        auto d = rt::make<EventDispatcher>();
        rt::WeakRef<EventDispatcher> weak(d);
        Owners owners;
        for (char n : {'a', 'b', 'c'}) {
            owners.push_back(rt::make<Member>());
            owners.back()->log = &log;
            owners.back()->name = n;
            d->addEventListener("e", rt::bind(owners.back().get(), &Member::on));
        }
        owners[1]->action = [&owners, &d, &c] { c.action(owners, d); };
        EventDispatcher* raw = d.get();  // d may go during the dispatch
        auto e = rt::make<Event>("e");
        raw->dispatchEvent(*e);
        EXPECT_EQ(log, c.log) << c.name;
        EXPECT_EQ(weak.expired(), !d) << c.name;
        if (d) {  // the walk left the type's cursor clean
            log.clear();
            d->dispatchEvent(*e);
            EXPECT_EQ(log, c.next) << c.name;
        }
        owners.clear();
    }
}

}  // namespace
}  // namespace kite::events
