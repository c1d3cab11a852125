#pragma once
// A name placed on one frame of a timeline. Timelines resolve goto labels through it and movie clips
// find their button states ("_up", "_over", "_down") by it; it dispatches nothing by itself.
#include <cstdint>

#include "kite/display/_internal/TimelineEdits.h"
#include "kite/events/EventDispatcher.h"

namespace kite::display {

class Timeline;

// A label's frame number, read and written as a plain integer. Timelines keep their labels' frames in
// a list of their own, so that a new frame costs no visit to every label object; every write here
// (and of a label's name, below) counts as a label write among the process-wide timeline edits, and
// a timeline that sees the count of label writes move reads its labels again.
class FrameLabelFrame {
public:
    FrameLabelFrame(int32_t value = 0) : value_(value) {}
    FrameLabelFrame(const FrameLabelFrame& other) : value_(other.value_) {}
    FrameLabelFrame& operator=(const FrameLabelFrame& other) { return *this = other.value_; }
    FrameLabelFrame& operator=(int32_t value) {
        value_ = value;
        _internal::TimelineEdits::noteLabelWrite();
        return *this;
    }
    operator int32_t() const { return value_; }

private:
    int32_t value_;
};

// A label's name, read as a string; every write counts as a label write, so that a timeline keeps the
// name it took from a label until that count moves, without reading the label on each new frame. A
// timeline's two label fields are of this type too: a name written there from outside counts the
// same way (a timeline compares the fields' characters with those it gave them besides), while the
// timeline's own writes count nothing.
class FrameLabelName {
public:
    FrameLabelName(rt::String value = rt::String()) : value_(std::move(value)) {}
    FrameLabelName(const FrameLabelName& other) : value_(other.value_) {}
    FrameLabelName& operator=(const FrameLabelName& other) { return *this = other.value_; }
    FrameLabelName& operator=(rt::String value) {
        value_ = std::move(value);
        _internal::TimelineEdits::noteLabelWrite();
        return *this;
    }
    operator const rt::String&() const { return value_; }
    const rt::String& get() const { return value_; }
    bool isNull() const { return value_.isNull(); }
    friend bool operator==(const FrameLabelName& a, const rt::String& b) { return a.value_ == b; }
    friend bool operator==(const FrameLabelName& a, const char* b) { return a.value_ == b; }

private:
    friend class Timeline;
    rt::String value_;
};

class FrameLabel : public events::EventDispatcher {
public:
    explicit FrameLabel(rt::String name = rt::String(), int32_t frame = 0);

    FrameLabelFrame frame = 0;  // 1-based
    FrameLabelName name;

    static void registerClass();
};

}  // namespace kite::display
