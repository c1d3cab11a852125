#pragma once
// Memory for the objects that are made in large numbers and walked in passes: display objects.

#include <cstddef>
#include <new>

namespace rt::detail {

// 64 KiB slabs, each cut into slots of one size, an odd number of 64-byte lines. Objects made one after
// another sit one after another at a fixed stride on cache-line boundaries, with no allocator header
// between them, so that a pass over objects in the order they were made reads memory in sequence. A
// freed slot serves the next object of its size; a slab left empty goes back to the system unless it is
// the last one of its size with room. Larger sizes go to the system allocator. Any thread may allocate
// and free.
class Slabs {
public:
    static constexpr size_t slabBytes = size_t{64} * 1024;
    static constexpr size_t maxSlot = 8192;
    // 64-byte-aligned memory for `size` bytes; throws std::bad_alloc.
    static void* allocate(size_t size);
    // Gives back what allocate(size) returned, with the same size.
    static void release(void* p, size_t size) noexcept;
    // The slabs held now.
    static size_t slabCount() noexcept;
};

// What the classes' own operator new and delete call: the slabs, except under AddressSanitizer, whose
// checks for use after free and for leaks need each object in a block of its own.
#if defined(__SANITIZE_ADDRESS__)
#define RT_SLABS_BYPASSED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RT_SLABS_BYPASSED 1
#endif
#endif
#ifdef RT_SLABS_BYPASSED
inline void* newPooled(size_t size) { return ::operator new(size, std::align_val_t{64}); }
inline void deletePooled(void* p, size_t) noexcept { ::operator delete(p, std::align_val_t{64}); }
#else
inline void* newPooled(size_t size) { return Slabs::allocate(size); }
inline void deletePooled(void* p, size_t size) noexcept { Slabs::release(p, size); }
#endif

}  // namespace rt::detail
