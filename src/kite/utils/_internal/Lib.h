#pragma once
// The framework's internal holder of the display-level application and the root movie clip, and the
// not-implemented warning of its own unimplemented methods.
#include <functional>
#include <map>

#include "runtime/Object.h"
#include "runtime/PosInfos.h"

namespace kite::utils::_internal {

class Lib {
public:
    static rt::Ref<rt::Object> application;  // the display-level Application
    static rt::Ref<rt::Object> current;      // the root MovieClip
    static std::map<rt::String, bool> sentWarnings_;

    // Makes a new empty movie clip; installed by the display list, which owns the class.
    static std::function<rt::Ref<rt::Object>()> createMovieClip_;

    // Warns once per calling class and method: "<method> is not implemented".
    static void notImplemented(const rt::PosInfos& pos);
    static void registerClass();
};

}  // namespace kite::utils::_internal

// Called in a framework method that is not implemented: passes the caller's dotted class and method.
#define KITE_INTERNAL_NOT_IMPLEMENTED() \
    ::kite::utils::_internal::Lib::notImplemented(::rt::PosInfos::from(::rt::SourceLoc::current()))
