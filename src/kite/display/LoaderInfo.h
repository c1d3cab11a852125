#pragma once
// What one loaded unit of content is: where it came from, how much of it arrived, its size and kind, and
// the dispatcher of its uncaught errors. The main loader info belongs to the root movie clip and describes
// the program itself; the stage reports uncaught errors through its dispatcher.
#include <cstdint>

#include "kite/events/EventDispatcher.h"
#include "runtime/Dynamic.h"

namespace rt {
class Anon;
}
namespace kite::events {
class UncaughtErrorEvents;
}
namespace kite::system {
class ApplicationDomain;
}

namespace kite::display {

class DisplayObject;
class Loader;

class LoaderInfo : public events::EventDispatcher {
public:
    LoaderInfo();
    ~LoaderInfo() override;

    rt::Ref<system::ApplicationDomain> applicationDomain;
    rt::Dynamic bytes;
    int32_t bytesLoaded = 0;
    int32_t bytesTotal = 0;
    bool childAllowsParent = true;
    // The content owns its loader info: the info holds it weakly, or the two would keep each other.
    rt::WeakRef<DisplayObject> content;
    rt::String contentType;
    double frameRate = 0;
    int32_t height = 0;
    // The owning loader, which owns this info: a plain back-link that the loader clears when it goes.
    Loader* loader = nullptr;
    rt::String loaderURL;
    rt::Ref<rt::Anon> parameters;
    bool parentAllowsChild = false;
    bool sameDomain = false;
    rt::Ref<events::EventDispatcher> sharedEvents;
    rt::Ref<events::UncaughtErrorEvents> uncaughtErrorEvents;
    rt::String url;
    int32_t width = 0;
    bool completed_ = false;

    // The url of every main loader info.
    static rt::String rootURL_;

    // A loader's info when given a loader; the main loader info (url = rootURL_) for none.
    static rt::Ref<LoaderInfo> create(Loader* loader);

    rt::Ref<DisplayObject> get_content() const;
    void set_content(DisplayObject* value);
    rt::Ref<Loader> get_loader() const;
    void set_loader(Loader* value) { loader = value; }
    // Stores the counts and sends "progress".
    void update_(int32_t loaded, int32_t total);
    // Once: raises the loaded count to the total, sends a last "progress", then "complete".
    void complete_();

    static void registerClass();
};

}  // namespace kite::display
