/*
 * Checks what callers can observe of the event classes: the text of toString, the fields that
 * clone carries over, and the fields that init_ puts back. Events are made directly with rt::make
 * and by class name with rt::Type::createInstance, so the defaults of the reflected constructors
 * are held to the same kind of expectation as values passed from code. Later tests cover the
 * enabled_ flag of UncaughtErrorEvents, the create_ factories of mouse and touch events, and the
 * pooled touch records. The mouse modifier flags are static state read by the factory, so the test
 * that sets them clears them again before it goes on.
 */
#include <cmath>

#include "kite/errors/Error.h"
#include "kite/events/ActivityEvent.h"
#include "kite/events/ErrorEvent.h"
#include "kite/events/FocusEvent.h"
#include "kite/events/FullScreenEvent.h"
#include "kite/events/GameInputEvent.h"
#include "kite/events/HTTPStatusEvent.h"
#include "kite/events/IOErrorEvent.h"
#include "kite/events/KeyboardEvent.h"
#include "kite/events/MouseEvent.h"
#include "kite/events/NetStatusEvent.h"
#include "kite/events/ProgressEvent.h"
#include "kite/events/RenderEvent.h"
#include "kite/events/SecurityErrorEvent.h"
#include "kite/events/TextEvent.h"
#include "kite/events/TouchEvent.h"
#include "kite/events/UncaughtErrorEvent.h"
#include "kite/events/UncaughtErrorEvents.h"
#include "kite/geom/ColorTransform.h"
#include "kite/geom/Matrix.h"
#include "runtime/Convert.h"
#include "kite/utils/_internal/TouchData.h"
#include "kite/KiteTest.h"
#include "runtime/Anon.h"
#include "runtime/Thrown.h"
#include "runtime/Reflect.h"
#include "runtime/Type.h"

namespace kite::events {
namespace {

using EventClassesTest = KiteTest;

using P = geom::Point;

// Goes through the reflected constructor. Arguments left off the end, and nullptr in an optional
// place, both take the parameter's default: "ioError" alone gives an IOErrorEvent with
// bubbles=true, text "" and errorID 0.
rt::Ref<Event> byName(const char* cls, std::vector<rt::Dynamic> args) {
    return rt::cast<Event>(rt::Type::createInstance(cls, args));
}

TEST_F(EventClassesTest, StringFormsAndDefaults) {
    struct Case {
        // Held as the base class, so each case also shows that toString reaches the derived class.
        rt::Ref<Event> event;
        const char* text;
    };
    // The exact text fixes the order of the properties and their quoting: strings are quoted,
    // while numbers, flags and objects are not, so an Error prints as error=bad and the string as
    // error="oops". Some fields never appear in the text. The keyboard case passes true for its
    // last two flags and they leave no trace, so a clone cannot be checked through toString alone.
    const Case cases[] = {
        {rt::make<ErrorEvent>("error", false, false, "boom", 7),
         R"([ErrorEvent type="error" bubbles=false cancelable=false text="boom" errorID=7])"},
        {rt::make<IOErrorEvent>("ioError", true, false, "x", 2032),
         R"([IOErrorEvent type="ioError" bubbles=true cancelable=false text="x" errorID=2032])"},
        {byName("kite.events.IOErrorEvent", {"ioError"}),
         R"([IOErrorEvent type="ioError" bubbles=true cancelable=false text="" errorID=0])"},
        {byName("kite.events.SecurityErrorEvent", {"securityError", nullptr, nullptr, nullptr}),
         R"([SecurityErrorEvent type="securityError" bubbles=false cancelable=false text="" errorID=0])"},
        {rt::make<UncaughtErrorEvent>("uncaughtError", true, true, rt::Dynamic(rt::make<errors::Error>("bad"))),
         R"([UncaughtErrorEvent type="uncaughtError" bubbles=true cancelable=true error=bad])"},
        {byName("kite.events.UncaughtErrorEvent", {"uncaughtError", nullptr, nullptr, "oops"}),
         R"([UncaughtErrorEvent type="uncaughtError" bubbles=true cancelable=true error="oops"])"},
        {byName("kite.events.MouseEvent", {"click"}),
         R"([MouseEvent type="click" bubbles=true cancelable=false localX=0 localY=0 relatedObject=null ctrlKey=false altKey=false shiftKey=false buttonDown=false delta=0])"},
        {rt::make<TouchEvent>("touchBegin", true, false, 3, true, 0.5),
         R"([TouchEvent type="touchBegin" bubbles=true cancelable=false touchPointID=3 isPrimaryTouchPoint=true localX=0.5 localY=0 sizeX=0 sizeY=0 pressure=0 relatedObject=null ctrlKey=false altKey=false shiftKey=false commandKey=false controlKey=false])"},
        {rt::make<KeyboardEvent>("keyDown", true, true, 65, 65, 1, true, false, false, true, true),
         R"([KeyboardEvent type="keyDown" bubbles=true cancelable=true charCode=65 keyCode=65 keyLocation=1 ctrlKey=true altKey=false shiftKey=false])"},
        {rt::make<FocusEvent>("focusIn", true), R"([FocusEvent type="focusIn" bubbles=true cancelable=false relatedObject=null shiftKey=false keyCode=0])"},
        {byName("kite.events.TextEvent", {"link", nullptr, nullptr, "event:x"}),
         R"([TextEvent type="link" bubbles=false cancelable=false text="event:x"])"},
        {rt::make<ProgressEvent>("progress", false, false, 512, 1024),
         R"([ProgressEvent type="progress" bubbles=false cancelable=false bytesLoaded=512 bytesTotal=1024])"},
        {byName("kite.events.ProgressEvent", {"progress"}),
         R"([ProgressEvent type="progress" bubbles=false cancelable=false bytesLoaded=0 bytesTotal=0])"},
        {rt::make<HTTPStatusEvent>("httpStatus", false, false, 404, true),
         R"([HTTPStatusEvent type="httpStatus" bubbles=false cancelable=false status=404 redirected=true])"},
        {rt::make<FullScreenEvent>("fullScreen", false, false, true, false),
         R"([FullscreenEvent type="fullScreen" bubbles=false cancelable=false fullScreen=true interactive=false])"},
        {rt::make<ActivityEvent>("activity", false, false, true),
         R"([ActivityEvent type="activity" bubbles=false cancelable=false activating=true])"},
        {byName("kite.events.GameInputEvent", {"deviceAdded"}),
         R"([GameInputEvent type="deviceAdded" bubbles=true cancelable=false device=null])"},
        {rt::make<RenderEvent>("renderOpenGL"), R"([RenderEvent type="renderOpenGL" bubbles=false cancelable=false])"},
    };
    for (const Case& c : cases) {
        // An empty reference must end the test here, since the next line calls through it.
        ASSERT_TRUE(c.event) << c.text;
        EXPECT_EQ(c.event->toString(), c.text);
    }
    // set returns the object by reference, so its address can go into the Dynamic while the
    // temporary from make still keeps the object alive.
    auto net = rt::make<NetStatusEvent>("netStatus", false, false,
                                        rt::Dynamic(&rt::make<rt::Anon>()->set("code", "NetConnection.Connect.Success")));
    // rfind starting at 0 can match only at the very beginning, which makes this a prefix check.
    // How the info object itself prints is left open.
    EXPECT_EQ(net->toString().str().rfind(R"([NetStatusEvent type="netStatus" bubbles=false cancelable=false info=)", 0), 0u);
}

// Each class's clone keeps the constructor's values and the dispatch state; init_ resets its own.
TEST_F(EventClassesTest, ClonesAndResets) {
    auto owner = rt::make<EventDispatcher>();
    auto uncaught = rt::make<UncaughtErrorEvent>("uncaughtError", true, true, "e");
    // These two are assigned after construction and the clone drops them, going back to "" and 0.
    // The phase and target set below are dispatch state, which the clone does keep.
    uncaught->text = "changed";
    uncaught->errorID = 9;
    uncaught->eventPhase = 3;
    uncaught->set_target(rt::Ref<rt::Object>(owner));
    auto uc = rt::cast<UncaughtErrorEvent>(uncaught->clone());
    EXPECT_EQ(uc->text, "");
    EXPECT_EQ(uc->errorID, 0);
    EXPECT_EQ(uc->error.toString(), "e");
    EXPECT_EQ(uc->eventPhase, 3);
    EXPECT_EQ(uc->get_target(), rt::Ref<rt::Object>(owner));
    uncaught->init_();
    EXPECT_TRUE(uncaught->error.isNull());
    EXPECT_EQ(uncaught->text, "");

    // Here text and errorID were constructor arguments, so unlike those of the event above they
    // reach the clone.
    auto io = rt::make<IOErrorEvent>("ioError", true, false, "x", 2032);
    auto ioc = rt::cast<IOErrorEvent>(io->clone());
    ASSERT_TRUE(ioc);
    EXPECT_EQ(ioc->text, "x");
    EXPECT_EQ(ioc->errorID, 2032);

    // A null string given to the constructor is stored as an empty one, and the clone must keep it
    // that way.
    auto text = rt::make<TextEvent>("textInput", false, false, rt::String());
    EXPECT_EQ(text->text, "");
    EXPECT_EQ(rt::cast<TextEvent>(text->clone())->text, "");
    text->text = "a";
    text->init_();
    // Null and empty are separate states of a string, so the reset is checked for both: init_ must
    // leave text empty without making it null.
    EXPECT_FALSE(text->text.isNull());
    EXPECT_EQ(text->text, "");

    auto focus = rt::make<FocusEvent>("focusOut", true, false, rt::Ref<rt::Object>(owner), true, 9);
    auto fc = rt::cast<FocusEvent>(focus->clone());
    EXPECT_EQ(fc->relatedObject, rt::Ref<rt::Object>(owner));
    EXPECT_TRUE(fc->shiftKey);
    EXPECT_EQ(fc->keyCode, 9);
    focus->init_();
    EXPECT_FALSE(focus->relatedObject || focus->shiftKey || focus->keyCode);

    auto http = rt::make<HTTPStatusEvent>("httpStatus", false, false, 404, true);
    // Neither the headers nor the URL is a constructor argument here, and the clone starts without
    // them even though the original has both.
    http->responseHeaders = rt::make<rt::Array>();
    http->responseURL = "http://x/";
    auto hc = rt::cast<HTTPStatusEvent>(http->clone());
    EXPECT_EQ(hc->status, 404);
    EXPECT_TRUE(hc->redirected);
    EXPECT_FALSE(hc->responseHeaders);
    EXPECT_TRUE(hc->responseURL.isNull());
    // init_ returns status to 0 but leaves the headers and the URL as they were, so an event that
    // is used again still carries the earlier ones.
    http->init_();
    EXPECT_EQ(http->status, 0);
    EXPECT_TRUE(http->responseHeaders);
    EXPECT_EQ(http->responseURL, "http://x/");

    auto device = rt::make<rt::Anon>();
    auto game = rt::make<GameInputEvent>("deviceAdded", true, false, device);
    // The clone refers to the same device, not to a copy. The info object below is compared by
    // address for the same reason.
    EXPECT_EQ(rt::cast<GameInputEvent>(game->clone())->device, rt::Ref<rt::Object>(device));
    auto net = rt::make<NetStatusEvent>("netStatus", false, false, rt::Dynamic(device));
    EXPECT_EQ(rt::cast<NetStatusEvent>(net->clone())->info.asObject(), device.get());

    auto full = rt::make<FullScreenEvent>("fullScreen", false, false, true, true);
    // activating is a field of this class too, but neither its text nor its clone takes it along;
    // fullScreen and interactive do survive the clone.
    full->activating = true;
    EXPECT_EQ(full->toString().str().find("activating"), std::string::npos);
    auto fsc = rt::cast<FullScreenEvent>(full->clone());
    EXPECT_FALSE(fsc->activating);
    EXPECT_TRUE(fsc->fullScreen && fsc->interactive);
    auto fresh = rt::make<FullScreenEvent>("fullScreen");
    EXPECT_FALSE(fresh->bubbles || fresh->cancelable || fresh->fullScreen || fresh->interactive || fresh->activating);

    auto render = rt::make<RenderEvent>("renderCairo");
    EXPECT_TRUE(render->allowSmoothing);
    // renderer is assigned after construction and stays behind when the event is cloned.
    render->renderer = owner;
    auto rc = rt::cast<RenderEvent>(render->clone());
    EXPECT_FALSE(rc->renderer);
    EXPECT_FALSE(rc->objectMatrix || rc->objectColorTransform);  // null ones clone as null
    EXPECT_TRUE(rc->allowSmoothing);
    // A new event starts with allowSmoothing true, yet init_ sets it to false, so a reset event is
    // not equal to a fresh one.
    render->init_();
    EXPECT_FALSE(render->allowSmoothing || render->renderer);
}

TEST_F(EventClassesTest, RenderEventClonesOwnGeometry) {
    // The six numbers all differ, so two entries swapped while cloning would change the text
    // compared below.
    auto m = std::make_shared<geom::Matrix>(2, 0.5, -1, 3, 10, 20);
    auto ct = std::make_shared<geom::ColorTransform>(0.5, 1, 1, 0.25, 16, 0, -8, 4);
    auto render = rt::make<RenderEvent>("renderOpenGL", true, true, m, ct, false);
    render->renderer = rt::make<rt::Object>();
    auto rc = rt::cast<RenderEvent>(render->clone());
    ASSERT_TRUE(rc->objectMatrix && rc->objectColorTransform);
    // These compare pointers and the two lines after them compare contents: the clone must hold
    // separate objects with equal values.
    EXPECT_NE(rc->objectMatrix, m);
    EXPECT_NE(rc->objectColorTransform, ct);
    EXPECT_EQ(rc->objectMatrix->toString().str(), m->toString().str());
    EXPECT_EQ(rc->objectColorTransform->toString().str(), ct->toString().str());
    EXPECT_TRUE(rc->bubbles && rc->cancelable);
    EXPECT_FALSE(rc->allowSmoothing || rc->renderer);
    // The clone's values are its own: changing them leaves the event cloned alone.
    rc->objectMatrix->translate(100, 100);
    rc->objectColorTransform->redOffset = 99;
    // If the geometry were shared, the translate by 100 and the 99 written above would show up
    // here instead of 10 and 16.
    EXPECT_EQ(m->tx, 10);
    EXPECT_EQ(ct->redOffset, 16);

    // By name the geometry travels as boxed copies; a value of another class is a TypeError.
    auto named = rt::cast<RenderEvent>(rt::Type::createInstance(
        "kite.events.RenderEvent", std::vector<rt::Dynamic>{"renderCairo", false, false, rt::box(*m), rt::Dynamic()}));
    ASSERT_TRUE(named && named->objectMatrix);
    EXPECT_EQ(named->objectMatrix->a, 2);
    // The null given as the last argument leaves the transform unset; no identity transform is put
    // in its place.
    EXPECT_FALSE(named->objectColorTransform);
    rt::Dynamic self(named);
    // The field reads back as a box, and 20 is the last of the numbers m was made with.
    EXPECT_EQ(rt::unboxOrNull<geom::Matrix>(rt::Reflect::field(self, "objectMatrix"))->ty, 20);
    EXPECT_TRUE(rt::Reflect::field(self, "objectColorTransform").isNull());
    rt::Reflect::setField(self, rt::String("objectColorTransform"), rt::box(*ct));
    EXPECT_EQ(named->objectColorTransform->alphaOffset, 4);
    EXPECT_THROW(rt::Reflect::setField(self, rt::String("objectMatrix"), rt::box(*ct)), rt::Thrown);
}

// enabled_ tells whether an "uncaughtError" listener is left in either phase. Listeners of other
// types must neither set it nor clear it.
TEST_F(EventClassesTest, UncaughtErrorListenersEnable) {
    auto u = rt::make<UncaughtErrorEvents>();
    // Kept in named variables because removal has to be given the same listener that was added.
    EventListener a([](Event&) {}), b([](Event&) {}), other([](Event&) {});
    u->addEventListener("click", other);
    EXPECT_FALSE(u->enabled_);
    u->addEventListener("uncaughtError", a);
    EXPECT_TRUE(u->enabled_);
    u->addEventListener("uncaughtError", b, true);
    // Only the capture registration of b is left after this, and it is enough to keep the flag
    // set.
    u->removeEventListener("uncaughtError", a);
    EXPECT_TRUE(u->enabled_);
    u->removeEventListener("click", other);
    u->addEventListener("click", other);
    EXPECT_TRUE(u->enabled_);
    u->removeEventListener("uncaughtError", b);  // the other phase: not registered, nothing changes
    EXPECT_TRUE(u->enabled_);
    u->removeEventListener("uncaughtError", b, true);
    EXPECT_FALSE(u->enabled_);
    // With "click" gone too, the next add and remove take the dispatcher from empty to one
    // listener and back, so the flag must also clear when no list of any type remains.
    u->removeEventListener("click", other);
    u->addEventListener("uncaughtError", a);
    u->removeEventListener("uncaughtError", a);  // the dispatcher's very last listener
    EXPECT_FALSE(u->enabled_);
    EXPECT_EQ(u->listenedTypes_(), 0u);
}

TEST_F(EventClassesTest, MouseEventsFromTheFlags) {
    auto fresh = byName("kite.events.MouseEvent", {"click"});
    auto m = rt::cast<MouseEvent>(fresh);
    // Stage coordinates that were never set are NaN. NaN is unequal even to itself, so only isnan
    // can test for it.
    EXPECT_TRUE(std::isnan(m->stageX) && std::isnan(m->stageY));
    EXPECT_FALSE(m->isRelatedObjectInaccessible);

    auto target = rt::make<EventDispatcher>();
    // create_ copies these flags into the event. They are cleared before the checks, so the true
    // values read from e below must be its own copies.
    MouseEvent::shiftKey_ = true;
    MouseEvent::buttonDown_ = true;
    auto e = MouseEvent::create_("mouseDown", 0, 10, 20, P{3, 4}, target);
    auto other = MouseEvent::create_("mouseDown", 2, 10, 20, P{3, 4}, target);
    MouseEvent::shiftKey_ = MouseEvent::buttonDown_ = false;
    EXPECT_EQ(e->toString(), other->toString());  // the button is not stored
    EXPECT_TRUE(e->shiftKey && e->buttonDown);
    EXPECT_FALSE(e->ctrlKey || e->altKey || e->commandKey);
    EXPECT_EQ(e->localX, 3);
    EXPECT_EQ(e->localY, 4);
    EXPECT_EQ(e->stageX, 10);
    EXPECT_EQ(e->stageY, 20);
    EXPECT_EQ(e->delta, 0);
    EXPECT_EQ(e->clickCount, 0);
    EXPECT_TRUE(e->bubbles && !e->cancelable);
    EXPECT_EQ(e->get_target(), rt::Ref<rt::Object>(target));

    e->eventPhase = 1;
    // The local position, phase and target carry over, but the stage position does not: it was 10,
    // 20 in e and is NaN in the clone.
    auto c = rt::cast<MouseEvent>(e->clone());
    EXPECT_EQ(c->localX, 3);
    EXPECT_EQ(c->eventPhase, 1);
    EXPECT_EQ(c->get_target(), rt::Ref<rt::Object>(target));
    EXPECT_TRUE(std::isnan(c->stageX) && std::isnan(c->stageY));
    // After init_ bubbles is false, although a MouseEvent made with only a type has it true.
    e->init_();
    EXPECT_FALSE(e->bubbles || e->shiftKey || e->buttonDown);
    EXPECT_TRUE(std::isnan(e->stageX));

    // By name: a Point; null or another value is a TypeError.
    const rt::ClassInfo* cls = rt::Type::resolveClass("kite.events.MouseEvent");
    rt::Dynamic create = cls->findStatic("__create")->get();
    rt::Dynamic local = rt::box(geom::Point(1.5, 2));
    auto anon = rt::make<rt::Anon>();
    // It has the fields of a point with the right values, but the argument is checked by class and
    // not by shape, so the call throws.
    anon->set("x", 1.5).set("y", 2);
    EXPECT_THROW(rt::Reflect::callMethod(create, std::vector<rt::Dynamic>{"click", 0, 5, 6, anon, target}), rt::Thrown);
    // The seventh argument is delta; the factory call above left it out and got 0.
    rt::Dynamic made = rt::Reflect::callMethod(create, std::vector<rt::Dynamic>{"click", 0, 5, 6, local, target, 3});
    EXPECT_EQ(made.as<MouseEvent>()->localX, 1.5);
    EXPECT_EQ(made.as<MouseEvent>()->delta, 3);
    try {
        rt::Reflect::callMethod(create, std::vector<rt::Dynamic>{"click", 0, 5, 6, nullptr, target});
        ADD_FAILURE() << "no error";
    } catch (const rt::Thrown& t) {
        // EXPECT_THROW would accept any thrown value, so the exact class is read from the value
        // that was caught.
        EXPECT_EQ(rt::Type::getClassName(rt::Type::getClass(t.value())), "kite.errors.TypeError");
    }
}

TEST_F(EventClassesTest, TouchEventsAndRecords) {
    auto target = rt::make<EventDispatcher>();
    auto t = TouchEvent::create_("touchBegin", nullptr, 50, 60, P{5, 6}, target);
    EXPECT_EQ(t->localX, 5);
    EXPECT_EQ(t->stageY, 60);
    EXPECT_TRUE(t->isPrimaryTouchPoint);
    EXPECT_EQ(t->touchPointID, 0);
    // The factory gives size and pressure 1, whereas a TouchEvent made directly without them has
    // 0, as its text form shows.
    EXPECT_EQ(t->sizeX, 1);
    EXPECT_EQ(t->sizeY, 1);
    EXPECT_EQ(t->pressure, 1);
    EXPECT_TRUE(t->bubbles && !t->cancelable);
    EXPECT_FALSE(t->ctrlKey || t->altKey || t->shiftKey || t->commandKey || t->controlKey);

    // delta behaves differently from its neighbours: the clone resets it to 0, while init_ leaves
    // the 7 alone.
    t->delta = 7;
    auto c = rt::cast<TouchEvent>(t->clone());
    EXPECT_EQ(c->delta, 0);
    EXPECT_TRUE(std::isnan(c->stageX));
    EXPECT_EQ(c->pressure, 1);
    t->init_();
    EXPECT_EQ(t->delta, 7);
    EXPECT_FALSE(t->isPrimaryTouchPoint);
    // The reset value is 0 and not the 1 that create_ supplies.
    EXPECT_EQ(t->pressure, 0);
    EXPECT_TRUE(std::isnan(t->stageX));

    // Everything up to the flags repeats the defaults, so only the last four arguments could tell
    // the two events apart, and they must not change the text.
    auto ignored = rt::make<TouchEvent>("touchMove", true, false, 1, false, 0, 0, 0, 0, 0, nullptr, false, false,
                                        false, false, false, 99.0, "intent", target, true);
    EXPECT_EQ(ignored->toString(), rt::make<TouchEvent>("touchMove", true, false, 1)->toString());

    using utils::_internal::TouchData;
    auto r1 = TouchData::pool_->get();
    // Taken while r1 is still out, so the pool has to hand over a different record.
    auto r2 = TouchData::pool_->get();
    EXPECT_NE(r1, r2);
    r1->rollOutStack = {target, target, target};
    r1->touchDownTarget = target;
    const auto* stack = &r1->rollOutStack;
    // r2 stays out, so the next get returns this same record. By then the targets stored above
    // must be gone, or a later touch would start with those of an earlier one.
    TouchData::pool_->release(r1);
    auto again = TouchData::pool_->get();
    EXPECT_EQ(again, r1);
    EXPECT_EQ(&again->rollOutStack, stack);
    EXPECT_TRUE(again->rollOutStack.empty());
    EXPECT_FALSE(again->touchDownTarget || again->touchOverTarget || again->touch);
}

TEST_F(EventClassesTest, KeyboardLocationAndFlags) {
    struct Case {
        rt::Dynamic location;
        int32_t stored;
    };
    // A location given by name is converted to an integer: 3.0 becomes 3, null becomes 0 and the
    // string "1" becomes 1.
    for (const Case& c : {Case{3.0, 3}, Case{nullptr, 0}, Case{2, 2}, Case{"1", 1}}) {
        auto k = byName("kite.events.KeyboardEvent", {"keyDown", nullptr, nullptr, 0, 0, c.location});
        EXPECT_EQ(rt::cast<KeyboardEvent>(k)->keyLocation, c.stored) << c.location.toString().view();
    }
    auto k = rt::make<KeyboardEvent>("keyUp", true, true, 0, 13, 3, false, false, false, true, true);
    auto kc = rt::cast<KeyboardEvent>(k->clone());
    // The text form omits these two flags, so the clone is checked field by field.
    EXPECT_TRUE(kc->controlKey && kc->commandKey);
    EXPECT_EQ(kc->keyLocation, 3);
    // With only a type given, the flags are false and the codes and location are 0.
    auto plain = rt::cast<KeyboardEvent>(byName("kite.events.KeyboardEvent", {"keyDown"}));
    EXPECT_FALSE(plain->bubbles || plain->cancelable || plain->charCode || plain->keyCode || plain->keyLocation);
}

}  // namespace
}  // namespace kite::events
