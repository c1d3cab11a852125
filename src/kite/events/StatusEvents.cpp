// The progress, HTTP status, net status, activity, full-screen and game-input events.
#include "kite/events/ActivityEvent.h"
#include "kite/events/FullScreenEvent.h"
#include "kite/events/GameInputEvent.h"
#include "kite/events/HTTPStatusEvent.h"
#include "kite/events/NetStatusEvent.h"
#include "kite/events/ProgressEvent.h"
#include "runtime/ClassBuilder.h"

namespace kite::events {

// These strings may be built during static initialisation, whose order across source files is
// unspecified, so a static initialiser in another file must not read them.
const rt::String ProgressEvent::PROGRESS("progress"), ProgressEvent::SOCKET_DATA("socketData"),
    ProgressEvent::STANDARD_OUTPUT_DATA("standardOutputData"), ProgressEvent::STANDARD_ERROR_DATA("standardErrorData");
const rt::String HTTPStatusEvent::HTTP_RESPONSE_STATUS("httpResponseStatus"), HTTPStatusEvent::HTTP_STATUS("httpStatus");
const rt::String NetStatusEvent::NET_STATUS("netStatus");
const rt::String ActivityEvent::ACTIVITY("activity");
const rt::String FullScreenEvent::FULL_SCREEN("fullScreen"),
    FullScreenEvent::FULL_SCREEN_INTERACTIVE_ACCEPTED("fullScreenInteractiveAccepted");
const rt::String GameInputEvent::DEVICE_ADDED("deviceAdded"), GameInputEvent::DEVICE_REMOVED("deviceRemoved"),
    GameInputEvent::DEVICE_UNUSABLE("deviceUnusable");

// The clones in this file follow one pattern: build the same class with its arguments spelled out,
// then let copyDispatchState_ add what the constructor does not take. A subclass needs its own
// override, since an inherited clone would build the base class.
rt::Ref<Event> ProgressEvent::clone() const {
    auto e = rt::make<ProgressEvent>(type, bubbles, cancelable, bytesLoaded, bytesTotal);
    copyDispatchState_(*e);
    return e;
}
// The base reset comes first, then the fields this class adds; without the base call, the
// inherited part would keep its state from the previous use.
void ProgressEvent::init_() {
    Event::init_();
    bytesLoaded = bytesTotal = 0;
}
rt::String ProgressEvent::toString() const {
    return formatToString_("ProgressEvent", {"type", "bubbles", "cancelable", "bytesLoaded", "bytesTotal"});
}

rt::Ref<Event> HTTPStatusEvent::clone() const {
    auto e = rt::make<HTTPStatusEvent>(type, bubbles, cancelable, status, redirected);
    copyDispatchState_(*e);
    return e;
}
void HTTPStatusEvent::init_() {
    Event::init_();
    status = 0;
    redirected = false;
}
// The response headers and URL are left out of the printed form.
rt::String HTTPStatusEvent::toString() const {
    return formatToString_("HTTPStatusEvent", {"type", "bubbles", "cancelable", "status", "redirected"});
}

// Passing info on as it is means that a change made inside the info object shows through both
// events, while assigning a new info to one leaves the other alone.
rt::Ref<Event> NetStatusEvent::clone() const {
    auto e = rt::make<NetStatusEvent>(type, bubbles, cancelable, info);
    copyDispatchState_(*e);
    return e;
}
// Only this event's reference is dropped; the info object is not emptied, so clones made earlier
// keep theirs intact.
void NetStatusEvent::init_() {
    Event::init_();
    info = nullptr;
}
rt::String NetStatusEvent::toString() const {
    return formatToString_("NetStatusEvent", {"type", "bubbles", "cancelable", "info"});
}

rt::Ref<Event> ActivityEvent::clone() const {
    auto e = rt::make<ActivityEvent>(type, bubbles, cancelable, activating);
    copyDispatchState_(*e);
    return e;
}
void ActivityEvent::init_() {
    Event::init_();
    activating = false;
}
rt::String ActivityEvent::toString() const {
    return formatToString_("ActivityEvent", {"type", "bubbles", "cancelable", "activating"});
}

// Without this override, ActivityEvent::clone would return a plain ActivityEvent and lose both
// full-screen flags.
rt::Ref<Event> FullScreenEvent::clone() const {
    auto e = rt::make<FullScreenEvent>(type, bubbles, cancelable, fullScreen, interactive);
    copyDispatchState_(*e);
    return e;
}
// Resets through ActivityEvent, not Event directly, so that the inherited activating flag is
// cleared as well.
void FullScreenEvent::init_() {
    ActivityEvent::init_();
    fullScreen = interactive = false;
}
rt::String FullScreenEvent::toString() const {
    // The printed name is spelled with a lower-case s, unlike the class.
    return formatToString_("FullscreenEvent", {"type", "bubbles", "cancelable", "fullScreen", "interactive"});
}

// Both flags are passed explicitly, so the defaults play no part: an event made with bubbles false
// clones to false, even though a by-name construction defaults it to true. The device is shared
// with the clone.
rt::Ref<Event> GameInputEvent::clone() const {
    auto e = rt::make<GameInputEvent>(type, bubbles, cancelable, device);
    copyDispatchState_(*e);
    return e;
}
void GameInputEvent::init_() {
    Event::init_();
    device = nullptr;
}
rt::String GameInputEvent::toString() const {
    return formatToString_("GameInputEvent", {"type", "bubbles", "cancelable", "device"});
}

void ProgressEvent::registerClass() {
    rt::ClassBuilder<ProgressEvent, Event>("kite.events.ProgressEvent")
        .constructor<rt::String, bool, bool, double, double>()
        .field("bytesLoaded", &ProgressEvent::bytesLoaded)
        .field("bytesTotal", &ProgressEvent::bytesTotal)
        .staticConstant("PROGRESS", PROGRESS)
        .staticConstant("SOCKET_DATA", SOCKET_DATA)
        .staticConstant("STANDARD_OUTPUT_DATA", STANDARD_OUTPUT_DATA)
        .staticConstant("STANDARD_ERROR_DATA", STANDARD_ERROR_DATA);
}

// Headers and URL are not constructor arguments, so code working by name sets them as fields once
// the event exists. The status is the only integer constructor argument in this file, hence
// rt::wrapInts here alone.
void HTTPStatusEvent::registerClass() {
    rt::ClassBuilder<HTTPStatusEvent, Event>("kite.events.HTTPStatusEvent")
        .constructor<rt::String, bool, bool, int32_t, bool>(rt::wrapInts)
        .field("status", &HTTPStatusEvent::status)
        .field("redirected", &HTTPStatusEvent::redirected)
        .field("responseHeaders", &HTTPStatusEvent::responseHeaders)
        .field("responseURL", &HTTPStatusEvent::responseURL)
        .staticConstant("HTTP_RESPONSE_STATUS", HTTP_RESPONSE_STATUS)
        .staticConstant("HTTP_STATUS", HTTP_STATUS);
}

// The info argument is an rt::Dynamic, so nothing here checks that it has a "code" entry.
void NetStatusEvent::registerClass() {
    rt::ClassBuilder<NetStatusEvent, Event>("kite.events.NetStatusEvent")
        .constructor<rt::String, bool, bool, rt::Dynamic>()
        .field("info", &NetStatusEvent::info)
        .staticConstant("NET_STATUS", NET_STATUS);
}

void ActivityEvent::registerClass() {
    rt::ClassBuilder<ActivityEvent, Event>("kite.events.ActivityEvent")
        .constructor<rt::String, bool, bool, bool>()
        .field("activating", &ActivityEvent::activating)
        .staticConstant("ACTIVITY", ACTIVITY);
    // Registers the subclass along with its base, after the base's own registration statement has
    // ended. Code that registers ActivityEvent therefore needs no separate call for
    // FullScreenEvent.
    FullScreenEvent::registerClass();
}

void FullScreenEvent::registerClass() {
    rt::ClassBuilder<FullScreenEvent, ActivityEvent>("kite.events.FullScreenEvent")
        .constructor<rt::String, bool, bool, bool, bool>()
        .field("fullScreen", &FullScreenEvent::fullScreen)
        .field("interactive", &FullScreenEvent::interactive)
        .staticConstant("FULL_SCREEN", FULL_SCREEN)
        .staticConstant("FULL_SCREEN_INTERACTIVE_ACCEPTED", FULL_SCREEN_INTERACTIVE_ACCEPTED);
}

// The three defaults belong to the arguments after type: with only a type given, the event
// bubbles, cannot be cancelled and has no device.
void GameInputEvent::registerClass() {
    rt::ClassBuilder<GameInputEvent, Event>("kite.events.GameInputEvent")
        .constructor<rt::String, bool, bool, rt::Ref<rt::Object>>(rt::defaults(true, false, nullptr))
        .field("device", &GameInputEvent::device)
        .staticConstant("DEVICE_ADDED", DEVICE_ADDED)
        .staticConstant("DEVICE_REMOVED", DEVICE_REMOVED)
        .staticConstant("DEVICE_UNUSABLE", DEVICE_UNUSABLE);
}

}  // namespace kite::events
