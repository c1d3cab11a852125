#pragma once
// A name placed on one frame of a timeline. Timelines resolve goto labels through it and movie clips
// find their button states ("_up", "_over", "_down") by it; it dispatches nothing by itself.
#include <atomic>
#include <cstdint>

#include "kite/events/EventDispatcher.h"

namespace kite::display {

// A label's frame number, read and written as a plain integer. Timelines keep their labels' frames in
// a list of their own, so that a new frame costs no visit to every label object; every write here
// counts in one process-wide tally, and a timeline that sees the tally move reads its labels again.
class FrameLabelFrame {
public:
    FrameLabelFrame(int32_t value = 0) : value_(value) {}
    FrameLabelFrame(const FrameLabelFrame& other) : value_(other.value_) {}
    FrameLabelFrame& operator=(const FrameLabelFrame& other) { return *this = other.value_; }
    FrameLabelFrame& operator=(int32_t value) {
        value_ = value;
        writes_.fetch_add(1, std::memory_order_relaxed);
        return *this;
    }
    operator int32_t() const { return value_; }

    // The number of frame writes so far. Never reset: a timeline compares it with the count it saw.
    static uint64_t writes() { return writes_.load(std::memory_order_relaxed); }

private:
    int32_t value_;
    static inline std::atomic<uint64_t> writes_{0};
};

class FrameLabel : public events::EventDispatcher {
public:
    explicit FrameLabel(rt::String name = rt::String(), int32_t frame = 0);

    FrameLabelFrame frame = 0;  // 1-based
    rt::String name;

    static void registerClass();
};

}  // namespace kite::display
