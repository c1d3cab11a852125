#pragma once
// Counts heap allocations made by the process, so a benchmark can report allocations per iteration.
#include <atomic>
#include <cstddef>

namespace bench {
extern std::atomic<size_t> allocations;
}
