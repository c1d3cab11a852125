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

}  // namespace fuzz
