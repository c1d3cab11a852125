/*
 * Holds the standard event-type strings, the copying, resetting and text form of events, and the
 * table that exposes them by name. One macro list feeds both the string definitions and the
 * constants registered for reflection, so the two cannot drift apart. The text form works through
 * that same table: each requested name is looked up in the object's class info and its stored
 * value appended, so a field the table lacks prints as null. A clone goes through the constructor
 * first and then receives the dispatch state.
 */
#include "kite/events/Event.h"

#include <string>

#include "kite/events/_EventType/EventType_Impl_.h"
#include "runtime/ClassBuilder.h"

namespace kite::events {

// Each entry pairs a C++ identifier with the text dispatched at run time: X(ENTER_FRAME,
// "enterFrame") yields Event::ENTER_FRAME holding "enterFrame". The header declares the same
// identifiers by hand, so an entry added here alone does not compile.
#define KITE_EVENT_TYPES(X)                                                                                    \
    X(ACTIVATE, "activate") X(ADDED, "added") X(ADDED_TO_STAGE, "addedToStage") X(CANCEL, "cancel")            \
    X(CHANGE, "change") X(CLEAR, "clear") X(CLOSE, "close") X(COMPLETE, "complete") X(CONNECT, "connect")      \
    X(CONTEXT3D_CREATE, "context3DCreate") X(COPY, "copy") X(CUT, "cut") X(DEACTIVATE, "deactivate")           \
    X(ENTER_FRAME, "enterFrame") X(EXIT_FRAME, "exitFrame") X(FRAME_CONSTRUCTED, "frameConstructed")           \
    X(FRAME_LABEL, "frameLabel") X(FULLSCREEN, "fullScreen") X(ID3, "id3") X(INIT, "init")                     \
    X(MOUSE_LEAVE, "mouseLeave") X(OPEN, "open") X(PASTE, "paste") X(REMOVED, "removed")                       \
    X(REMOVED_FROM_STAGE, "removedFromStage") X(RENDER, "render") X(RESIZE, "resize") X(SCROLL, "scroll")      \
    X(SELECT, "select") X(SELECT_ALL, "selectAll") X(SOUND_COMPLETE, "soundComplete")                          \
    X(TAB_CHILDREN_CHANGE, "tabChildrenChange") X(TAB_ENABLED_CHANGE, "tabEnabledChange")                      \
    X(TAB_INDEX_CHANGE, "tabIndexChange") X(TEXTURE_READY, "textureReady") X(UNLOAD, "unload")

#define KITE_DEFINE(name, value) const rt::String Event::name(value);
KITE_EVENT_TYPES(KITE_DEFINE)
#undef KITE_DEFINE

Event::Event(rt::String type, bool bubbles, bool cancelable)
    : bubbles(bubbles), cancelable(cancelable), type(std::move(type)) {}

// A subclass that does not override this is cloned as a plain Event, losing its own fields.
rt::Ref<Event> Event::clone() const {
    // The three stop and cancel flags start false in the copy, so cloning a stopped event gives
    // one that still propagates.
    auto e = rt::make<Event>(type, bubbles, cancelable);
    copyDispatchState_(*e);
    return e;
}

void Event::copyDispatchState_(Event& to) const {
    to.eventPhase = eventPhase;
    to.target = target;
    // The assignment turns a borrowed pointer into a weak reference, so a clone kept after the
    // dispatch cannot dangle.
    to.currentTarget = currentTarget;
}

// Type is left as it was. With cancelable false, preventDefault() has no effect until that flag is
// set again.
void Event::init_() {
    eventPhase = 2;
    target = nullptr;
    // Also drops a borrowed pointer, not just the weak reference.
    currentTarget = nullptr;
    bubbles = false;
    cancelable = false;
    isCanceled_ = false;
    isCanceledNow_ = false;
    preventDefault_ = false;
}

rt::String Event::formatToString(const rt::String& className, const rt::String& p1, const rt::String& p2,
                                 const rt::String& p3, const rt::String& p4, const rt::String& p5) const {
    std::vector<rt::String> names;
    // A null name is skipped rather than ending the list: "type", null, "bubbles" still prints
    // both fields.
    for (const rt::String* p : {&p1, &p2, &p3, &p4, &p5})
        if (!p->isNull()) names.push_back(*p);
    return formatToString_(className.view(), names);
}

rt::String Event::toString() const { return formatToString_("Event", {"type", "bubbles", "cancelable"}); }

namespace {

// Only stored fields: a property behind a getter would run code, which the string form must not.
rt::Dynamic readField(const rt::ClassInfo* cls, const Event& e, std::string_view name) {
    const rt::PropertyInfo* p = cls ? cls->findProperty(name) : nullptr;
    if (!p || !p->isField || !p->get) return {};
    // The table's getter takes a mutable object; reading a stored field changes nothing, which is
    // what makes the cast acceptable here.
    return p->get(const_cast<Event&>(e));
}

void appendField(std::string& out, std::string_view name, const rt::Dynamic& v) {
    out += ' ';
    out += name;
    out += '=';
    // Only strings are quoted, and inner quotes are not escaped: a type of "added" appends
    // type="added" after a space.
    if (v.isString()) {
        out += '"';
        out += v.stringView();
        out += '"';
    } else {
        out += v.toString().view();
    }
}

}  // namespace

// Shares the lookup of the string form, so it too gives null for target and currentTarget, which
// are registered with getters.
rt::Dynamic Event::storedField_(std::string_view name) const { return readField(classInfo_(), *this, name); }

rt::String Event::formatToString_(std::string_view className, std::initializer_list<std::string_view> parameters) const {
    const rt::ClassInfo* cls = classInfo_();
    std::string out = "[";
    out += className;
    for (std::string_view p : parameters) appendField(out, p, readField(cls, *this, p));
    out += ']';
    return rt::String(std::string_view(out));
}

rt::String Event::formatToString_(std::string_view className, const std::vector<rt::String>& parameters) const {
    const rt::ClassInfo* cls = classInfo_();
    std::string out = "[";
    out += className;
    for (const rt::String& p : parameters) appendField(out, p.view(), readField(cls, *this, p.view()));
    out += ']';
    return rt::String(std::string_view(out));
}

void Event::registerClass() {
    rt::ClassBuilder<Event> b("kite.events.Event");
    b.constructor<rt::String, bool, bool>()
        .field("bubbles", &Event::bubbles)
        .field("cancelable", &Event::cancelable)
        .property("currentTarget", &Event::get_currentTarget, &Event::set_currentTarget, rt::listed)
        .field("eventPhase", &Event::eventPhase)
        .property("target", &Event::get_target, &Event::set_target, rt::listed)
        .field("type", &Event::type)
        .field("__isCanceled", &Event::isCanceled_)
        .field("__isCanceledNow", &Event::isCanceledNow_)
        .field("__preventDefault", &Event::preventDefault_)
        .method("__init", &Event::init_)
        .method("preventDefault", &Event::preventDefault)
        .method("stopImmediatePropagation", &Event::stopImmediatePropagation)
        .method("stopPropagation", &Event::stopPropagation)
        .method("clone", &Event::clone)
        .method("formatToString", &Event::formatToString)
        .method("isDefaultPrevented", &Event::isDefaultPrevented)
        .method("toString", &Event::toString);
// The constant's name is the identifier's own text, and its value is the string already defined
// above, not a second copy of the literal.
#define KITE_CONSTANT(name, value) b.staticConstant(#name, Event::name);
    KITE_EVENT_TYPES(KITE_CONSTANT)
#undef KITE_CONSTANT
    _EventType::EventType_Impl_::registerClass();
}

}  // namespace kite::events

namespace kite::events::_EventType {

void EventType_Impl_::registerClass() {
    rt::ClassBuilder<EventType_Impl_> b("kite.events._EventType.EventType_Impl_");
    b.staticMethod("equals", &equals).staticMethod("notEquals", &notEquals);
}

}  // namespace kite::events::_EventType
