#pragma once
// Shared by the asset fuzz targets: the classes registered once, logging silenced, and the check that a
// library made from outside data keeps every asset path inside its root.
#include <string_view>

#include "plat/Classes.h"
#include "plat/utils/AssetLibrary.h"
#include "plat/utils/Log.h"
#include "runtime/Array.h"

namespace fuzz {

inline void setUpAssets() {
    static const bool done = [] {
        plat::registerClasses();
        plat::utils::Log::throwErrors = false;
        plat::utils::Log::level = plat::utils::LogLevel::NONE;
        return true;
    }();
    (void)done;
}

// Every listed asset's path lies under the root (when one is given).
inline void checkPathsInside(plat::utils::AssetLibrary& library, std::string_view root) {
    rt::Ref<rt::Array> ids = library.list(rt::String());
    for (int32_t i = 0; i < ids->length(); ++i) {
        rt::String path = library.getPath(ids->get(i).toString());
        if (path.isNull()) continue;
        std::string_view p = path.view();
        if (!root.empty() && !(p.starts_with(root) && p.size() > root.size() && p[root.size()] == '/')) __builtin_trap();
    }
}

}  // namespace fuzz
