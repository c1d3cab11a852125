// Listeners registered by name: function values, whose identity is rt::sameFunction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kite/KiteTest.h"
#include "kite/events/Event.h"
#include "kite/events/EventDispatcher.h"
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Reflect.h"
#include "runtime/Thrown.h"
#include "runtime/Type.h"

namespace kite::events {
namespace {

// An object whose method, taken by name, is a listener.
struct Recorder : rt::Object {
    std::string log;
    // One entry per call, closed by a semicolon, so a second call for the same event would read
    // "e;e;". A null event is logged rather than dereferenced.
    void onEvent(rt::Ref<Event> e) { log += e ? e->type.str() + ";" : "null;"; }
};

// Counts the adds and removes that reach the overridable operations.
struct CountingDispatcher : EventDispatcher {
    // Each override counts first and then hands over to the base class, so registration works as
    // usual.
    int adds = 0, removes = 0;
    void addEventListener(const rt::String& type, const EventListener& l, bool useCapture, int32_t priority,
                          bool weak) override {
        ++adds;
        EventDispatcher::addEventListener(type, l, useCapture, priority, weak);
    }
    void removeEventListener(const rt::String& type, const EventListener& l, bool useCapture) override {
        ++removes;
        EventDispatcher::removeEventListener(type, l, useCapture);
    }
};

struct ByNameTest : KiteTest {
    rt::Ref<EventDispatcher> d = rt::make<EventDispatcher>();
    // Wraps the same dispatcher as d, so listeners added by name can be inspected directly through
    // d.
    rt::Dynamic self{d};
    std::string log;

    void SetUp() override {
        KiteTest::SetUp();
        rt::ClassBuilder<Recorder>("test.Recorder").method("onEvent", &Recorder::onEvent);
        // No methods are declared here; naming EventDispatcher as the parent is what lets
        // addEventListener be found by name on this class.
        rt::ClassBuilder<CountingDispatcher>("test.CountingDispatcher", rt::Registry::classOf<EventDispatcher>());
    }
    rt::Dynamic call(const rt::Dynamic& o, std::string_view name, std::vector<rt::Dynamic> args) {
        return rt::Reflect::callMethod(rt::Reflect::field(o, name), args);
    }
    void add(const rt::Dynamic& fn, bool capture = false, int priority = 0) {
        call(self, "addEventListener", {"e", fn, capture, priority});
    }
    void remove(const rt::Dynamic& fn, bool capture = false) { call(self, "removeEventListener", {"e", fn, capture}); }
    bool dispatch() { return call(self, "dispatchEvent", {rt::Dynamic(rt::make<Event>("e"))}).toBool(); }
    // Each call makes a new function, so two loggers with the same name are different listeners. A
    // missing event or a wrong type adds "?" to the log, which lets every expected log check the
    // argument as well.
    rt::Dynamic logger(std::string name) {
        return rt::Dynamic(rt::make<rt::Function>([this, name](rt::Args a) {
            auto e = rt::arg(a, 0).as<Event>();
            log += name + (e && e->type.view() == "e" ? "" : "?");
            return rt::Dynamic();
        }));
    }
};

TEST_F(ByNameTest, AFunctionValueIsOneListenerUntilRemoved) {
    rt::Dynamic a = logger("a"), b = logger("b");
    add(a);
    add(a, false, 9);  // the same value again: the first registration and its priority stay
    add(b, false, 5);
    add(a, true);      // the other phase is a second registration
    dispatch();
    // b has priority 5 and a still has 0. Had the second add taken effect, a would run first with
    // 9, or twice.
    EXPECT_EQ(log, "ba");
    remove(a, true);
    remove(logger("a"));  // another function with the same body is another function
    log.clear();
    dispatch();
    EXPECT_EQ(log, "ba");
    remove(a);
    remove(b);
    EXPECT_FALSE(d->hasEventListener("e"));
    EXPECT_EQ(d->listenedTypes_(), 0u);
    log.clear();
    // With nobody listening the dispatch still reports true, as it does when nothing prevents the
    // default.
    EXPECT_TRUE(dispatch());
    EXPECT_EQ(log, "");
}

TEST_F(ByNameTest, ABoundMethodTakenAgainMatches) {
    auto r = rt::make<Recorder>();
    rt::Dynamic obj(r);
    add(rt::Reflect::field(obj, "onEvent"));
    // The method is read from the object again, yet it matches the first registration by object
    // and method, so the log holds one "e;" and not two.
    add(rt::Reflect::field(obj, "onEvent"));
    dispatch();
    EXPECT_EQ(r->log, "e;");
    remove(rt::Reflect::field(obj, "onEvent"));
    EXPECT_FALSE(d->hasEventListener("e"));
    // The method of another object is another listener.
    auto other = rt::make<Recorder>();
    add(rt::Reflect::field(obj, "onEvent"));
    remove(rt::Reflect::field(rt::Dynamic(other), "onEvent"));
    EXPECT_TRUE(d->hasEventListener("e"));
}

TEST_F(ByNameTest, TheDispatcherHoldsAFunctionOnlyWhileRegistered) {
    rt::Ref<rt::Function> fn = rt::make<rt::Function>([this](rt::Args) {
        log += "x";
        return rt::Dynamic();
    });
    // Watches the function without keeping it alive.
    rt::WeakRef<rt::Function> weak(fn);
    add(rt::Dynamic(fn));
    fn.reset();  // the caller lets go: the registration keeps the function
    dispatch();
    EXPECT_EQ(log, "x");
    // lock gives a strong reference that lasts only for this statement. Once it ends the
    // dispatcher was the last possible holder, so the function must be gone.
    remove(rt::Dynamic(weak.lock()));
    EXPECT_TRUE(weak.expired());
}

TEST_F(ByNameTest, AStaticsResetKeepsTheFunctionsStillRegistered) {
    rt::Dynamic a = logger("a");
    add(a);
    rt::Registry::reset();  // the dispatcher outlives it
    // The calls by name below look up reflected methods, so the classes have to be registered
    // again after the reset.
    registerClasses();
    add(a);  // still the same listener
    dispatch();
    EXPECT_EQ(log, "a");
    remove(a);
    EXPECT_FALSE(d->hasEventListener("e"));
}

TEST_F(ByNameTest, AddAndRemoveGoThroughTheOverridableOperations) {
    auto c = rt::make<CountingDispatcher>();
    rt::Dynamic a = logger("a");
    call(rt::Dynamic(c), "addEventListener", {"e", a});
    call(rt::Dynamic(c), "removeEventListener", {"e", a});
    EXPECT_EQ(c->adds, 1);
    EXPECT_EQ(c->removes, 1);
    EXPECT_FALSE(c->hasEventListener("e"));
}

TEST_F(ByNameTest, ListenersThatRemoveThemselvesOrAddOthers) {
    rt::Dynamic b = logger("b");
    // Declared before it is assigned because the function captures it by reference in order to
    // remove itself. It has to stay in scope for both dispatches.
    rt::Dynamic a;
    a = rt::Dynamic(rt::make<rt::Function>([this, &a, b](rt::Args) {
        log += "a";
        remove(a);
        add(b);
        return rt::Dynamic();
    }));
    add(a);
    add(logger("c"));
    dispatch();
    // Removing a in mid-walk shifts c forward in the list, and c must still run exactly once.
    EXPECT_EQ(log, "ac");  // b was added during the dispatch
    log.clear();
    dispatch();
    EXPECT_EQ(log, "cb");
}

TEST_F(ByNameTest, NullAndOtherValues) {
    // Null is accepted and ignored in both directions, while a value that is not a function throws
    // and leaves nothing registered.
    add(rt::Dynamic());
    remove(rt::Dynamic());
    EXPECT_FALSE(d->hasEventListener("e"));
    try {
        add(rt::Dynamic("notAFunction"));
        FAIL() << "no error";
    } catch (const rt::Thrown& t) {
        EXPECT_EQ(rt::Type::getClassName(rt::Type::getClass(t.value())).str(), "kite.errors.TypeError");
    }
    EXPECT_FALSE(d->hasEventListener("e"));
}

TEST_F(ByNameTest, ListenerRecordsByName) {
    rt::Dynamic a = logger("a");
    std::vector<rt::Dynamic> args = {a, true, 3};
    rt::Dynamic l(rt::Type::createInstance("kite.events._EventDispatcher.Listener", args));
    ASSERT_FALSE(l.isNull());
    EXPECT_TRUE(rt::sameFunction(rt::Reflect::field(l, "callback"), a));
    EXPECT_EQ(rt::Reflect::field(l, "priority").toInt(), 3);
    // A match needs both the same function and the same phase; the two lines below change one of
    // them at a time.
    EXPECT_TRUE(call(l, "match", {a, true}).toBool());
    EXPECT_FALSE(call(l, "match", {a, false}).toBool());
    EXPECT_FALSE(call(l, "match", {logger("a"), true}).toBool());

    // Insertion by priority into an array of records: before the first strictly lower priority.
    auto record = [&](int priority) {
        std::vector<rt::Dynamic> a = {logger("r"), false, priority};
        return rt::Dynamic(rt::Type::createInstance("kite.events._EventDispatcher.Listener", a));
    };
    auto list = rt::make<rt::Array>();
    rt::Dynamic cls(const_cast<rt::ClassInfo*>(rt::Registry::findClass("kite.events.EventDispatcher")));
    rt::Dynamic five = record(5), zero = record(0), secondFive = record(5);
    // Traced by priority: 0 goes in first, 5 goes before it, and the second 5 passes its equal and
    // stops before the 0, giving 5, 5, 0 with equals in the order they were added.
    for (const rt::Dynamic& r : {zero, five, secondFive}) call(cls, "__addListenerByPriority", {rt::Dynamic(list), r});
    ASSERT_EQ(list->length(), 3);
    EXPECT_EQ(list->get(0), five);
    EXPECT_EQ(list->get(1), secondFive);
    EXPECT_EQ(list->get(2), zero);

    // A listener registered from code reads as a function that calls it.
    int calls = 0;
    d->addEventListener("t", [&](Event&) { ++calls; });
    auto entry = d->listeners_("t")->list[0];
    rt::Dynamic cb = rt::Reflect::field(rt::Dynamic(entry), "callback");
    ASSERT_NE(cb.asFunction(), nullptr);
    // Calls the function directly, without a dispatch, so the count of 1 comes from the wrapper
    // reaching the C++ listener.
    cb.asFunction()->call({rt::Dynamic(rt::make<Event>("t"))});
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace kite::events
