#pragma once
// Class registration shared by the fuzz targets.
#include "kite/Classes.h"
#include "plat/Classes.h"
#include "plat/utils/Log.h"
#include "runtime/Registry.h"

namespace fuzz {

// Registers the platform and display classes for a target's first input, with the log quiet (every refused
// input would print). A target whose inputs leave statics behind ends each input with
// rt::Registry::resetStatics(), which puts them back at their start: every input then starts as the first
// did, without registering every class again (most of an input's cost).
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
