// The text event and the error events of one family, with the dispatcher of uncaught errors.
#include "kite/events/ErrorEvent.h"
#include "kite/events/IOErrorEvent.h"
#include "kite/events/SecurityErrorEvent.h"
#include "kite/events/TextEvent.h"
#include "kite/events/UncaughtErrorEvent.h"
#include "kite/events/UncaughtErrorEvents.h"
#include "runtime/ClassBuilder.h"

namespace kite::events {

// These strings are the event types themselves: a listener is found only under the same text, so
// changing one cuts off code that uses the literal.
const rt::String TextEvent::LINK("link");
const rt::String TextEvent::TEXT_INPUT("textInput");
const rt::String ErrorEvent::ERROR("error");
const rt::String IOErrorEvent::IO_ERROR("ioError");
const rt::String IOErrorEvent::STANDARD_OUTPUT_IO_ERROR("standardOutputIoError");
const rt::String IOErrorEvent::STANDARD_ERROR_IO_ERROR("standardErrorIoError");
const rt::String SecurityErrorEvent::SECURITY_ERROR("securityError");
const rt::String UncaughtErrorEvent::UNCAUGHT_ERROR("uncaughtError");

// A null text is stored as "", so the field is not null after construction, also for the error
// events derived from this one.
TextEvent::TextEvent(rt::String type, bool bubbles, bool cancelable, const rt::String& text)
    : Event(std::move(type), bubbles, cancelable), text(text.isNull() ? rt::String("") : text) {}

// The constructor carries over the public values and copyDispatchState_ adds the state it has no
// parameters for. Each derived event overrides this to make its own type; otherwise a copy would
// shrink to a TextEvent and lose its extra fields.
rt::Ref<Event> TextEvent::clone() const {
    auto e = rt::make<TextEvent>(type, bubbles, cancelable, text);
    copyDispatchState_(*e);
    return e;
}

// Returns the fields to their defaults. Each level resets its base first and then only what it
// adds itself.
void TextEvent::init_() {
    Event::init_();
    text = "";
}

rt::String TextEvent::toString() const {
    return formatToString_("TextEvent", {"type", "bubbles", "cancelable", "text"});
}

ErrorEvent::ErrorEvent(rt::String type, bool bubbles, bool cancelable, const rt::String& text, int32_t id)
    : TextEvent(std::move(type), bubbles, cancelable, text), errorID(id) {}

rt::Ref<Event> ErrorEvent::clone() const {
    auto e = rt::make<ErrorEvent>(type, bubbles, cancelable, text, errorID);
    copyDispatchState_(*e);
    return e;
}

void ErrorEvent::init_() {
    TextEvent::init_();
    errorID = 0;
}

rt::String ErrorEvent::toString() const {
    return formatToString_("ErrorEvent", {"type", "bubbles", "cancelable", "text", "errorID"});
}

// Adds no field to ErrorEvent, but still needs its own clone so that the copy remains an
// IOErrorEvent.
rt::Ref<Event> IOErrorEvent::clone() const {
    auto e = rt::make<IOErrorEvent>(type, bubbles, cancelable, text, errorID);
    copyDispatchState_(*e);
    return e;
}

rt::String IOErrorEvent::toString() const {
    return formatToString_("IOErrorEvent", {"type", "bubbles", "cancelable", "text", "errorID"});
}

rt::Ref<Event> SecurityErrorEvent::clone() const {
    auto e = rt::make<SecurityErrorEvent>(type, bubbles, cancelable, text, errorID);
    copyDispatchState_(*e);
    return e;
}

rt::String SecurityErrorEvent::toString() const {
    return formatToString_("SecurityErrorEvent", {"type", "bubbles", "cancelable", "text", "errorID"});
}

rt::Ref<Event> UncaughtErrorEvent::clone() const {
    auto e = rt::make<UncaughtErrorEvent>(type, bubbles, cancelable, error);
    copyDispatchState_(*e);
    return e;
}

void UncaughtErrorEvent::init_() {
    ErrorEvent::init_();
    // Lets go of the thrown value, so a reset event does not keep it alive.
    error = nullptr;
}

rt::String UncaughtErrorEvent::toString() const {
    // Shows the thrown value in place of the text and errorID that the other error events print.
    return formatToString_("UncaughtErrorEvent", {"type", "bubbles", "cancelable", "error"});
}

// Keeps enabled_ in step with whether an uncaughtError listener exists; other event types leave it
// alone.
void UncaughtErrorEvents::addEventListener(const rt::String& type, const EventListener& listener, bool useCapture,
                                           int32_t priority, bool useWeakReference) {
    EventDispatcher::addEventListener(type, listener, useCapture, priority, useWeakReference);
    // Asked after the base call, so the flag rises only if a listener is really registered.
    if (type == UncaughtErrorEvent::UNCAUGHT_ERROR && hasEventListener(type)) enabled_ = true;
}

void UncaughtErrorEvents::removeEventListener(const rt::String& type, const EventListener& listener,
                                              bool useCapture) {
    EventDispatcher::removeEventListener(type, listener, useCapture);
    // The flag falls with the last listener: with two registered, removing one leaves it true and
    // removing the second clears it.
    if (type == UncaughtErrorEvent::UNCAUGHT_ERROR && !hasEventListener(type)) enabled_ = false;
}

namespace {

// The error events' constructor: (type, bubbles, cancelable = false, text = "", id = 0).
template <class E>
rt::ClassBuilder<E, ErrorEvent> registerErrorEvent(const char* name, bool bubbles) {
    // The builder is returned so that each class can chain its own constants. Only the default for
    // bubbles differs between callers: true for IOErrorEvent, false for SecurityErrorEvent.
    rt::ClassBuilder<E, ErrorEvent> b(name);
    // An omitted text arrives as a default rt::String, and the TextEvent constructor replaces a
    // null one with "".
    b.template constructor<rt::String, bool, bool, rt::String, int32_t>(rt::defaults(bubbles, false, rt::String(), 0),
                                                                            rt::wrapInts);
    return b;
}

}  // namespace

void TextEvent::registerClass() {
    rt::ClassBuilder<TextEvent, Event>("kite.events.TextEvent")
        .constructor<rt::String, bool, bool, rt::String>()
        .field("text", &TextEvent::text)
        .staticConstant("LINK", LINK)
        .staticConstant("TEXT_INPUT", TEXT_INPUT);
}

// Registers the rest of the family too, so one call covers ErrorEvent, the three events derived
// from it and the dispatcher. TextEvent, its base, has its own call.
void ErrorEvent::registerClass() {
    rt::ClassBuilder<ErrorEvent, TextEvent>("kite.events.ErrorEvent")
        .constructor<rt::String, bool, bool, rt::String, int32_t>(rt::wrapInts)
        .field("errorID", &ErrorEvent::errorID)
        .staticConstant("ERROR", ERROR);
    // These come after ErrorEvent because the events among them name it as their base class.
    IOErrorEvent::registerClass();
    SecurityErrorEvent::registerClass();
    UncaughtErrorEvent::registerClass();
    UncaughtErrorEvents::registerClass();
}

void IOErrorEvent::registerClass() {
    registerErrorEvent<IOErrorEvent>("kite.events.IOErrorEvent", true)
        .staticConstant("IO_ERROR", IO_ERROR)
        .staticConstant("STANDARD_OUTPUT_IO_ERROR", STANDARD_OUTPUT_IO_ERROR)
        .staticConstant("STANDARD_ERROR_IO_ERROR", STANDARD_ERROR_IO_ERROR);
}

void SecurityErrorEvent::registerClass() {
    registerErrorEvent<SecurityErrorEvent>("kite.events.SecurityErrorEvent", false)
        .staticConstant("SECURITY_ERROR", SECURITY_ERROR);
}

// Does not use registerErrorEvent, because its constructor takes the thrown value where the others
// take text and id. Both bubbles and cancelable default to true, and the value to an empty
// Dynamic.
void UncaughtErrorEvent::registerClass() {
    rt::ClassBuilder<UncaughtErrorEvent, ErrorEvent>("kite.events.UncaughtErrorEvent")
        .constructor<rt::String, bool, bool, rt::Dynamic>(rt::defaults(true, true, rt::Dynamic()))
        .field("error", &UncaughtErrorEvent::error)
        .staticConstant("UNCAUGHT_ERROR", UNCAUGHT_ERROR);
}

void UncaughtErrorEvents::registerClass() {
    rt::ClassBuilder<UncaughtErrorEvents, EventDispatcher>("kite.events.UncaughtErrorEvents")
        .constructor<>()
        .field("__enabled", &UncaughtErrorEvents::enabled_);
}

}  // namespace kite::events
