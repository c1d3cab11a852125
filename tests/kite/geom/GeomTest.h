#pragma once
// What the geometry tests share.
#include <limits>

inline constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
