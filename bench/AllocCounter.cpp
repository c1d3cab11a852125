/*
 * Replaces global new and delete to count each request before malloc serves it.
 */
#include "AllocCounter.h"

#include <cstdlib>
#include <new>

namespace bench {
std::atomic<size_t> allocations{0};
}

void* operator new(std::size_t n) {
    bench::allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would throw here.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
