#include "runtime/_internal/Slabs.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace rt::detail {

namespace {

// The first line of a slab; its slots follow.
struct alignas(64) Slab {
    Slab* prev = nullptr;  // in its size's list of slabs with room
    Slab* next = nullptr;
    void* free = nullptr;  // freed slots, linked through their first word
    char* fresh = nullptr;  // the first slot never used
    size_t slot = 0;
    size_t live = 0;  // slots in use

    char* end() noexcept { return reinterpret_cast<char*>(this) + Slabs::slabBytes; }
    bool full() noexcept { return !free && static_cast<size_t>(end() - fresh) < slot; }
};

constexpr size_t kLine = 64;
constexpr size_t kSizes = Slabs::maxSlot / kLine + 1;

struct State {
    std::mutex lock;
    Slab* open[kSizes] = {};  // by slot size in lines: the slabs with room, most recently opened first
    size_t slabs = 0;
};

State& state() {
    static State* s = new State;  // never destroyed: objects may be freed during static destruction
    return *s;
}

// An odd number of lines: objects at a fixed stride of an even number of lines would keep their hot
// fields to a fraction of the cache's sets (a stride of 24 lines uses one set in eight).
size_t slotOf(size_t size) noexcept { return ((size + kLine - 1) / kLine | 1) * kLine; }

void unlink(Slab*& head, Slab* s) noexcept {
    if (s->prev) s->prev->next = s->next;
    else head = s->next;
    if (s->next) s->next->prev = s->prev;
    s->prev = s->next = nullptr;
}

void pushFront(Slab*& head, Slab* s) noexcept {
    s->prev = nullptr;
    s->next = head;
    if (head) head->prev = s;
    head = s;
}

}  // namespace

void* Slabs::allocate(size_t size) {
    size_t slot = slotOf(size);
    if (slot > maxSlot) return ::operator new(size, std::align_val_t{kLine});
    State& st = state();
    std::lock_guard<std::mutex> guard(st.lock);
    Slab*& head = st.open[slot / kLine];
    Slab* s = head;
    if (!s) {
        void* memory = std::aligned_alloc(slabBytes, slabBytes);
        if (!memory) throw std::bad_alloc();
        s = new (memory) Slab;
        s->slot = slot;
        s->fresh = reinterpret_cast<char*>(s + 1);
        ++st.slabs;
        pushFront(head, s);
    }
    void* p;
    if (s->free) {
        p = s->free;
        s->free = *static_cast<void**>(p);
    } else {
        p = s->fresh;
        s->fresh += slot;
    }
    ++s->live;
    if (s->full()) unlink(head, s);
    return p;
}

void Slabs::release(void* p, size_t size) noexcept {
    if (!p) return;
    size_t slot = slotOf(size);
    if (slot > maxSlot) return ::operator delete(p, std::align_val_t{kLine});
    State& st = state();
    std::lock_guard<std::mutex> guard(st.lock);
    Slab*& head = st.open[slot / kLine];
    auto* s = reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(p) & ~(slabBytes - 1));
    bool wasFull = s->full();
    *static_cast<void**>(p) = s->free;
    s->free = p;
    --s->live;
    if (wasFull) pushFront(head, s);
    // An empty slab goes back unless it is the only one of its size with room, which the next object
    // of that size would otherwise make again.
    if (s->live == 0 && (head != s || s->next)) {
        unlink(head, s);
        s->~Slab();
        std::free(s);
        --st.slabs;
    }
}

size_t Slabs::slabCount() noexcept {
    State& st = state();
    std::lock_guard<std::mutex> guard(st.lock);
    return st.slabs;
}

}  // namespace rt::detail
