#pragma once
// A timeline's labels: a vector of labels that counts its changes. Elements are handed out read-only
// and every change (push, pop, clear) raises the count, so a timeline that keeps the labels'
// frames beside the list knows, by one comparison, whether the list differs from the one it read.
// Each change also counts as a timeline edit.
#include <cstdint>
#include <vector>

#include "kite/display/FrameLabel.h"
#include "kite/display/_internal/TimelineEdits.h"

namespace kite::display::_internal {

class FrameLabelList {
public:
    using value_type = rt::Ref<FrameLabel>;
    using Items = std::vector<value_type>;

    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const value_type& operator[](size_t i) const { return items_[i]; }
    Items::const_iterator begin() const { return items_.begin(); }
    Items::const_iterator end() const { return items_.end(); }

    // Changes go through the members below: elements are handed out read-only.
    void push_back(value_type label) { touched().push_back(std::move(label)); }
    void pop_back() { touched().pop_back(); }
    void clear() { touched().clear(); }
    void reserve(size_t n) { items_.reserve(n); }

    // Raised by every change of the list.
    uint64_t changes() const { return changes_; }

private:
    Items& touched() {
        ++changes_;
        TimelineEdits::note();
        return items_;
    }

    Items items_;
    uint64_t changes_ = 0;
};

}  // namespace kite::display::_internal
