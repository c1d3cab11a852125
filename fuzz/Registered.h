#pragma once
// Registers the platform and display classes once for a target whose inputs leave no statics behind,
// with the log quiet (every refused input would print).
#include "kite/Classes.h"
#include "plat/Classes.h"
#include "plat/utils/Log.h"
#include "runtime/Registry.h"

namespace fuzz {

inline void registerOnce() {
    [[maybe_unused]] static const bool registered = [] {
        rt::Registry::reset();
        plat::registerClasses();
        kite::registerClasses();
        plat::utils::Log::level = 0;
        return true;
    }();
}

// Registers the display classes for a target's first input. A target whose inputs leave statics behind
// ends each input with rt::Registry::resetStatics(), which puts them back at their start: every input
// then starts as the first did, without registering every class again (most of an input's cost).
inline void registerKiteOnce() {
    [[maybe_unused]] static const bool registered = [] {
        rt::Registry::reset();
        kite::registerClasses();
        return true;
    }();
}

}  // namespace fuzz
