/*
 * Checks how an event prints itself, how its cancel and stop marks build up, what a clone keeps
 * and a reset clears, and how type names compare when one is null. The tests call the event
 * directly and read its fields, so no dispatch takes place; the dispatcher in the flags test
 * serves purely as an object to point at. The last test takes another road and builds the event by
 * its registered class name, then reads a constant through reflection.
 */
#include "kite/events/Event.h"
#include "kite/events/EventDispatcher.h"
#include "kite/events/_EventType/EventType_Impl_.h"
#include "kite/KiteTest.h"
#include "runtime/Reflect.h"
#include "runtime/Type.h"

namespace kite::events {
namespace {

using EventTest = KiteTest;

TEST_F(EventTest, StringForm) {
    EXPECT_EQ(rt::make<Event>("x")->toString(), "[Event type=\"x\" bubbles=false cancelable=false]");
    EXPECT_EQ(rt::make<Event>("x", true, true)->toString(), "[Event type=\"x\" bubbles=true cancelable=true]");
    // A null type prints as a bare null, while a set one stands in quotes.
    EXPECT_EQ(rt::make<Event>(rt::String())->toString(), "[Event type=null bubbles=false cancelable=false]");
    auto e = rt::make<Event>("resize");
    // A null name is skipped, so three names give two fields here.
    EXPECT_EQ(e->formatToString("Foo", "type", rt::String(), "bubbles"), "[Foo type=\"resize\" bubbles=false]");
    // A name with no such field still prints, as null. A fresh event is in phase 2.
    EXPECT_EQ(e->formatToString("Foo", "nope", "eventPhase"), "[Foo nope=null eventPhase=2]");
    EXPECT_EQ(e->formatToString("Foo", ""), "[Foo =null]");  // an empty name is not skipped
    // By name, as data and scripts reach it.
    rt::Dynamic f = rt::Reflect::field(rt::Dynamic(e), "formatToString");
    EXPECT_EQ(rt::Reflect::callMethod(f, std::vector<rt::Dynamic>{"Foo", "type"}).toString(), "[Foo type=\"resize\"]");
}

TEST_F(EventTest, FlagsCloneAndReset) {
    auto plain = rt::make<Event>("x");
    // The event is not cancelable, so this call leaves no mark.
    plain->preventDefault();
    EXPECT_FALSE(plain->isDefaultPrevented());

    auto e = rt::make<Event>("x", true, true);
    // The event refers to its targets weakly, so this local has to live until the clone's getters
    // have been compared.
    auto owner = rt::make<EventDispatcher>();
    e->target = rt::WeakRef<rt::Object>(owner.get());
    e->currentTarget = rt::WeakRef<rt::Object>(owner.get());
    e->eventPhase = 3;
    e->preventDefault();
    e->stopPropagation();
    EXPECT_TRUE(e->isDefaultPrevented());
    EXPECT_TRUE(e->isCanceled_);
    // stopPropagation sets the first mark alone; stopImmediatePropagation is what adds the second.
    EXPECT_FALSE(e->isCanceledNow_);
    e->stopImmediatePropagation();
    EXPECT_TRUE(e->isCanceledNow_);

    rt::Ref<Event> c = e->clone();
    EXPECT_EQ(c->type, "x");
    EXPECT_TRUE(c->bubbles && c->cancelable);
    EXPECT_EQ(c->eventPhase, 3);
    EXPECT_EQ(c->get_target(), rt::Ref<rt::Object>(owner));
    EXPECT_EQ(c->get_currentTarget(), rt::Ref<rt::Object>(owner));
    // Type, flags, phase and targets are copied, but the prevented and stopped marks start again
    // at false.
    EXPECT_FALSE(c->isDefaultPrevented() || c->isCanceled_ || c->isCanceledNow_);

    // The reset keeps the type and brings the phase back from 3 to 2.
    e->init_();
    EXPECT_EQ(e->type, "x");
    EXPECT_FALSE(e->bubbles || e->cancelable || e->isDefaultPrevented() || e->isCanceled_ || e->isCanceledNow_);
    EXPECT_EQ(e->eventPhase, 2);
    EXPECT_EQ(e->get_target(), nullptr);
    EXPECT_EQ(e->get_currentTarget(), nullptr);
}

TEST_F(EventTest, TypeNameComparison) {
    using _EventType::EventType_Impl_;
    struct Case {
        rt::String a, b;
        bool equal;
    };
    // Null equals null and nothing else in the table: the last row shows that an empty string
    // differs from null.
    const Case cases[] = {{{}, {}, true}, {"a", {}, false}, {{}, "a", false}, {"a", "a", true}, {"a", "b", false},
                          {"", {}, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(EventType_Impl_::equals(c.a, c.b), c.equal) << c.a.view() << "/" << c.b.view();
        EXPECT_EQ(EventType_Impl_::notEquals(c.a, c.b), !c.equal);
    }
}

TEST_F(EventTest, RegisteredByName) {
    // One argument is given, so bubbles and cancelable take their default of false.
    rt::Ref<rt::Object> o = rt::Type::createInstance("kite.events.Event", std::vector<rt::Dynamic>{"open"});
    auto e = rt::cast<Event>(o);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->toString(), "[Event type=\"open\" bubbles=false cancelable=false]");
    const rt::ClassInfo* cls = rt::Type::resolveClass("kite.events.Event");
    EXPECT_EQ(rt::Reflect::field(rt::Dynamic(const_cast<rt::ClassInfo*>(cls)), "TEXTURE_READY").toString(), "textureReady");
}

}  // namespace
}  // namespace kite::events
