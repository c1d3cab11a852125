#pragma once
// Process-wide counts of the edits that can change what a playing timeline does on its next frames
// without the timeline doing it: label frames and names, label lists, frame-script maps and the
// timelines' label fields written from outside. A timeline that has worked out which coming frames
// need no work keeps the count of that moment and trusts its answer while the count stands; one that
// keeps its labels' frames reads them again only when the narrower count of label writes moves. Never
// reset: timelines compare them with the counts they saw.
#include <atomic>
#include <cstdint>

namespace kite::display::_internal {

class TimelineEdits {
public:
    // Every edit so far.
    static uint64_t count() { return all_.load(std::memory_order_relaxed); }
    // The writes of a label's frame or name so far.
    static uint64_t labelWrites() { return labels_.load(std::memory_order_relaxed); }
    static void note() { all_.fetch_add(1, std::memory_order_relaxed); }
    static void noteLabelWrite() {
        labels_.fetch_add(1, std::memory_order_relaxed);
        note();
    }

private:
    static inline std::atomic<uint64_t> all_{0};
    static inline std::atomic<uint64_t> labels_{0};
};

}  // namespace kite::display::_internal
