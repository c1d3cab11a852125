/*
 * Keeps the figures of one load and reports them to listeners. create() makes the info for a
 * loader or, given none, for the main program; update_ then stores the counts and sends "progress"
 * as data arrives, and complete_ ends the load with a last "progress" and one "complete". Content
 * and loader are held through links that do not own them, and the getters turn these into strong
 * references for the caller.
 */
#include "kite/display/LoaderInfo.h"

#include "kite/display/DisplayObject.h"
#include "kite/display/Loader.h"
#include "kite/events/ProgressEvent.h"
#include "kite/events/UncaughtErrorEvents.h"
#include "kite/system/ApplicationDomain.h"
#include "runtime/Anon.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

rt::String LoaderInfo::rootURL_ = "";

LoaderInfo::LoaderInfo() : applicationDomain(system::ApplicationDomain::currentDomain), parameters(rt::make<rt::Anon>()) {}

LoaderInfo::~LoaderInfo() = default;

rt::Ref<LoaderInfo> LoaderInfo::create(Loader* loader) {
    auto info = rt::make<LoaderInfo>();
    info->uncaughtErrorEvents = rt::make<events::UncaughtErrorEvents>();
    if (loader) info->loader = loader;
    else info->url = rootURL_;
    return info;
}

// Null once the content is destroyed, since the weak link does not keep it alive.
rt::Ref<DisplayObject> LoaderInfo::get_content() const { return content.lock(); }
void LoaderInfo::set_content(DisplayObject* value) { content = rt::WeakRef<DisplayObject>(value); }
rt::Ref<Loader> LoaderInfo::get_loader() const { return rt::Ref<Loader>(loader); }

// The counts are stored before the dispatch, so a listener that reads the info sees the same
// figures as the event carries.
void LoaderInfo::update_(int32_t loaded, int32_t total) {
    bytesLoaded = loaded;
    bytesTotal = total;
    dispatchEvent(*rt::make<events::ProgressEvent>(events::ProgressEvent::PROGRESS, false, false, loaded, total));
}

void LoaderInfo::complete_() {
    if (completed_) return;
    // A load at 30 of 100 is reported as 100 of 100; a count already at or past the total stays as
    // it is.
    if (bytesLoaded < bytesTotal) bytesLoaded = bytesTotal;
    update_(bytesLoaded, bytesTotal);
    // Set before "complete" goes out, so a listener that calls complete_ again returns at the top.
    completed_ = true;
    dispatchEvent(*rt::make<events::Event>(events::Event::COMPLETE, false, false));
}

void LoaderInfo::registerClass() {
    // The root url is static and would otherwise outlive a registry reset.
    rt::Registry::addResetHook([] { rootURL_ = ""; });
    rt::ClassBuilder<LoaderInfo, events::EventDispatcher>("kite.display.LoaderInfo")
        .field("applicationDomain", &LoaderInfo::applicationDomain)
        .field("bytes", &LoaderInfo::bytes)
        .field("bytesLoaded", &LoaderInfo::bytesLoaded)
        .field("bytesTotal", &LoaderInfo::bytesTotal)
        .field("childAllowsParent", &LoaderInfo::childAllowsParent)
        .property("content", &LoaderInfo::get_content, &LoaderInfo::set_content, rt::listed)
        .field("contentType", &LoaderInfo::contentType)
        .field("frameRate", &LoaderInfo::frameRate)
        .field("height", &LoaderInfo::height)
        .property("loader", &LoaderInfo::get_loader, &LoaderInfo::set_loader, rt::listed)
        .field("loaderURL", &LoaderInfo::loaderURL)
        .field("parameters", &LoaderInfo::parameters)
        .field("parentAllowsChild", &LoaderInfo::parentAllowsChild)
        .field("sameDomain", &LoaderInfo::sameDomain)
        .field("sharedEvents", &LoaderInfo::sharedEvents)
        .field("uncaughtErrorEvents", &LoaderInfo::uncaughtErrorEvents)
        .field("url", &LoaderInfo::url)
        .field("width", &LoaderInfo::width)
        .field("__completed", &LoaderInfo::completed_)
        .staticField("__rootURL", &LoaderInfo::rootURL_)
        .staticMethod("create", &LoaderInfo::create)
        .method("__update", &LoaderInfo::update_)
        .method("__complete", &LoaderInfo::complete_);
}

}  // namespace kite::display
