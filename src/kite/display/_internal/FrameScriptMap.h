#pragma once
// A timeline's frame scripts by 1-based frame: a vector of (frame, script) pairs in ascending frame
// order. Playing asks, every frame of every clip, whether the frame has a script and which scripted
// frame comes next; a clip moves forward a frame at a time, so the pair last looked at is kept and
// those questions are answered from it without a search (a tree of nodes scattered over the heap
// costs a cache miss per level there). The frames around the last answer are kept beside it, so a
// frame between two scripted ones is answered without reading the pairs at all. Every change goes
// through the members below, which drop them. A map made, replaced or dropped, and every change of
// which frames have a script, counts as a timeline edit.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "kite/display/_internal/TimelineEdits.h"

namespace kite::display::_internal {

template <class Script>
class FrameScriptMap {
public:
    using value_type = std::pair<int32_t, Script>;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    FrameScriptMap() { TimelineEdits::note(); }
    FrameScriptMap(const FrameScriptMap& other) : entries_(other.entries_) { TimelineEdits::note(); }
    FrameScriptMap(FrameScriptMap&& other) noexcept : entries_(std::move(other.entries_)) {
        other.forget();
        TimelineEdits::note();
    }
    FrameScriptMap& operator=(FrameScriptMap other) noexcept {
        entries_.swap(other.entries_);
        forget();
        other.forget();
        return *this;
    }
    ~FrameScriptMap() { TimelineEdits::note(); }

    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    size_t count(int32_t frame) const {
        after(frame);
        return lo_ == frame ? 1 : 0;
    }
    // The frame's script, or null.
    const Script* find(int32_t frame) const {
        size_t i = after(frame);
        return i > 0 && entries_[i - 1].first == frame ? &entries_[i - 1].second : nullptr;
    }
    // The first scripted frame after `frame`, or `none`.
    int64_t nextAfter(int32_t frame, int64_t none) const {
        size_t i = after(frame);
        return i < entries_.size() ? hi_ : none;
    }

    Script& operator[](int32_t frame) { return insert(frame, Script()).first->second; }
    // Stores the script when the frame has none; the pair and whether it was added.
    std::pair<typename std::vector<value_type>::iterator, bool> try_emplace(int32_t frame, const Script& script) {
        return insert(frame, script);
    }
    size_t erase(int32_t frame) {
        auto it = lowerBound(frame);
        if (it == entries_.end() || it->first != frame) return 0;
        entries_.erase(it);
        forget();
        return 1;
    }

private:
    typename std::vector<value_type>::iterator lowerBound(int32_t frame) {
        return std::lower_bound(entries_.begin(), entries_.end(), frame,
                                [](const value_type& e, int32_t f) { return e.first < f; });
    }
    std::pair<typename std::vector<value_type>::iterator, bool> insert(int32_t frame, const Script& script) {
        auto it = lowerBound(frame);
        if (it != entries_.end() && it->first == frame) return {it, false};
        forget();
        return {entries_.insert(it, value_type(frame, script)), true};
    }
    void forget() {
        TimelineEdits::note();
        hint_ = 0;
        lo_ = 1;
        hi_ = 0;
    }
    // The index of the first pair whose frame lies beyond `frame`: from the last answer when it or the
    // pair after it still fits, else by a binary search.
    size_t after(int32_t frame) const {
        if (frame >= lo_ && frame < hi_) return hint_;
        const size_t n = entries_.size();
        size_t i = std::min(hint_, n);
        auto fits = [&](size_t k) {
            return (k == 0 || entries_[k - 1].first <= frame) && (k == n || entries_[k].first > frame);
        };
        if (!fits(i)) {
            if (i < n && fits(i + 1)) {
                ++i;
            } else {
                i = static_cast<size_t>(std::upper_bound(entries_.begin(), entries_.end(), frame,
                                                         [](int32_t f, const value_type& e) { return f < e.first; }) -
                                        entries_.begin());
            }
        }
        hint_ = i;
        lo_ = i > 0 ? entries_[i - 1].first : std::numeric_limits<int64_t>::min();
        hi_ = i < n ? entries_[i].first : std::numeric_limits<int64_t>::max();
        return i;
    }

    std::vector<value_type> entries_;
    mutable size_t hint_ = 0;
    // The frames of the pairs just before and at hint_ (beyond the int32 range where there is none):
    // the frames in [lo_, hi_) give hint_. Empty after a change.
    mutable int64_t lo_ = 1;
    mutable int64_t hi_ = 0;
};

}  // namespace kite::display::_internal
