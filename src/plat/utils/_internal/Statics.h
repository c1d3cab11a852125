#pragma once
// Helpers for the reflection tables of this package. Include only in .cpp files.
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

#include "runtime/ClassBuilder.h"

namespace plat::utils::_internal {

inline std::optional<std::int32_t> optInt(const rt::Dynamic& d) {
    if (d.isNull()) return std::nullopt;
    return d.toInt();
}

}  // namespace plat::utils::_internal
