/*
 * Holds the shared application and root clip objects, and logs each unimplemented method once by
 * remembering its class and method as a key.
 */
#include "kite/utils/_internal/Lib.h"

#include "runtime/ClassBuilder.h"
#include "plat/utils/Log.h"

namespace kite::utils::_internal {

rt::Ref<rt::Object> Lib::application;
rt::Ref<rt::Object> Lib::current;
std::map<rt::String, bool> Lib::sentWarnings_;
std::function<rt::Ref<rt::Object>()> Lib::createMovieClip_;

void Lib::notImplemented(const rt::PosInfos& pos) {
    // The class is part of the key, so A.draw and B.draw warn separately though the message names
    // only the method.
    rt::String key = rt::String::concat({pos.className.view(), ".", pos.methodName.view()});
    if (sentWarnings_.count(key)) return;
    // Recorded even when the log level hides the line: each method warns at most once.
    sentWarnings_[key] = true;
    plat::utils::Log::report(2, "] WARNING: ", rt::String::concat({pos.methodName.view(), " is not implemented"}),
                             pos);
}

void Lib::registerClass() {
    rt::ClassBuilder<Lib>("kite.utils._internal.Lib")
        .staticField("application", &application)
        .staticField("current", &current);
    // A registry reset drops the objects and lets methods warn again; createMovieClip_ stays
    // installed.
    rt::Registry::addResetHook([] {
        application = nullptr;
        current = nullptr;
        sentWarnings_.clear();
    });
}

}  // namespace kite::utils::_internal
