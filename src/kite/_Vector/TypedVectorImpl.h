/*
 * Implements the resizing, searching, copying and reordering of a vector over its one element
 * array, array_. Elements pass through Traits: store and load convert them, def fills new
 * positions, and equals and appendText serve the searches and join. As array_ may be shared with
 * the caller, methods that change the vector change that array too, while those that return a new
 * vector fill a separate list and hand it to make_. Filter, join and sort can run outside code in
 * mid-loop, so the first two reread the length and sort works on a copy.
 */
#pragma once
// The out-of-line body of TypedVector; included only by the element classes' .cpp files.
#include <algorithm>

#include "kite/_Vector/TypedVector.h"

namespace kite::_Vector {

template <class Self, class Traits>
TypedVector<Self, Traits>::TypedVector(int32_t length, bool fixed, rt::Ref<A> array, bool copyItems) {
    if (!array) array_ = rt::make<A>();
    else if (copyItems) array_ = rt::make<A>(Traits::copyItems(*array));
    else array_ = std::move(array);
    // Length also truncates: 3 over an adopted array of 5 drops the last two, for the caller too.
    // Zero or a negative length keeps the array's size.
    if (length > 0) {
        try {
            array_->items.resize(static_cast<size_t>(length), Traits::store(Traits::def()));
        } catch (const std::bad_alloc&) {
            detail::outOfMemory();
        }
    }
    this->fixed = fixed;
}

template <class Self, class Traits>
rt::Ref<Self> TypedVector<Self, Traits>::make_(std::vector<S> items, bool fixed) {
    // The default constructor gives the new vector an array of its own, so replacing its items
    // touches no other vector. Copy and filter pass on the fixed flag; concat, slice and splice
    // give a growable result.
    rt::Ref<Self> v = rt::make<Self>();
    v->array_->items = std::move(items);
    v->fixed = fixed;
    return v;
}

template <class Self, class Traits>
typename Traits::Elem TypedVector<Self, Traits>::setPast(int32_t index, PastArg value) {
    auto& v = array_->items;
    // The write is dropped, but the value is still returned, as it is after a successful set.
    if (index < 0 || this->fixed) return value;
    // index + 1 elements must fit an int32 length.
    if (index == INT32_MAX) detail::indexOutOfRange(index, static_cast<int64_t>(v.size()));
    try {
        // Setting index 6 in a vector of 3 makes 7 elements: positions 3 to 5 hold the default and
        // 6 takes the value.
        v.resize(static_cast<size_t>(index) + 1, Traits::store(Traits::def()));
    } catch (const std::bad_alloc&) {
        detail::outOfMemory();
    }
    v[static_cast<size_t>(index)] = Traits::store(value);
    return value;
}

template <class Self, class Traits>
int32_t TypedVector<Self, Traits>::set_length(int32_t value) {
    auto& v = array_->items;
    if (this->fixed || value == get_length()) return get_length();
    if (value < 0) {
        // A negative length removes that many elements from the end.
        size_t drop = std::min(v.size(), static_cast<size_t>(-static_cast<int64_t>(value)));
        // Setting -3 on 5 elements leaves 2, and -9 leaves none because drop stops at the size.
        // The negation is done in 64 bits since INT32_MIN has no positive int32 counterpart.
        v.resize(v.size() - drop);
    } else {
        try {
            v.resize(static_cast<size_t>(value), Traits::store(Traits::def()));
        } catch (const std::bad_alloc&) {
            detail::outOfMemory();
        }
    }
    return get_length();
}

template <class Self, class Traits>
auto TypedVector<Self, Traits>::concat(const rt::Ref<Base>& other) const -> rt::Ref<Base> {
    // Copying first lets other be this same vector: 3 elements joined to themselves give 6, and
    // the loop below ends because its source does not grow.
    std::vector<S> items = array_->items;
    if (other) {
        int32_t n = other->get_length();
        if (static_cast<int64_t>(items.size()) + n > INT32_MAX) detail::indexOutOfRange(int64_t(items.size()) + n, int64_t(items.size()));
        for (int32_t i = 0; i < other->get_length(); ++i) items.push_back(Traits::store(other->get(i)));
    }
    return make_(std::move(items), false);
}

template <class Self, class Traits>
auto TypedVector<Self, Traits>::copy() const -> rt::Ref<Base> {
    return make_(array_->items, this->fixed);
}

template <class Self, class Traits>
auto TypedVector<Self, Traits>::filter(const Predicate& callback) -> rt::Ref<Base> {
    std::vector<S> out;
    // The callback may change this vector: the size is read again at every step.
    for (int32_t i = 0; i < get_length(); ++i) {
        // The item is held by value, so the result gets what the callback was asked about even if
        // the callback overwrites that position.
        T item = get(i);
        if (callback(item)) out.push_back(Traits::store(item));
    }
    return make_(std::move(out), this->fixed);
}

template <class Self, class Traits>
int32_t TypedVector<Self, Traits>::indexOf(const T& value, int32_t fromIndex) const {
    const auto& v = array_->items;
    // A negative fromIndex searches from the start; it does not count back from the end.
    for (size_t i = static_cast<size_t>(std::max(fromIndex, 0)); i < v.size(); ++i)
        if (Traits::equals(Traits::load(v[i]), value)) return static_cast<int32_t>(i);
    return -1;
}

template <class Self, class Traits>
void TypedVector<Self, Traits>::insertAt(int32_t index, const T& value) {
    auto& v = array_->items;
    int32_t len = get_length();
    if (this->fixed && index >= len) return;
    if (len == INT32_MAX) detail::indexOutOfRange(int64_t(len) + 1, len);
    // A negative index counts from the end: with 5 elements, -2 inserts at 3 and -9 at 0. An index
    // past the end appends.
    if (index < 0) index = std::max(index + len, 0);
    if (index > len) index = len;
    try {
        v.insert(v.begin() + index, Traits::store(value));
    } catch (const std::bad_alloc&) {
        detail::outOfMemory();
    }
}

template <class Self, class Traits>
auto TypedVector<Self, Traits>::iterator() -> rt::Ref<VectorIterator<T>> {
    return rt::make<VectorIterator<T>>(rt::Ref<Base>(this));
}

template <class Self, class Traits>
rt::String TypedVector<Self, Traits>::join(const rt::String& sep) const {
    int32_t& depth = detail::joinDepth();
    if (depth >= 5) return rt::String("...");
    // The guard lowers the depth on every way out, including an exception from an element's text;
    // otherwise this thread's later joins would come to give "..." too early.
    struct Guard {
        int32_t& d;
        ~Guard() { --d; }
    } guard{++depth};
    std::string out;
    // An element's text may run code that changes this vector: read the size at every step.
    for (int32_t i = 0; i < get_length(); ++i) {
        if (i > 0) out += sep.view();
        // A copy keeps the element alive if producing its text removes it from the vector.
        T item = get(i);
        Traits::appendText(out, item);
    }
    return rt::String(out);
}

template <class Self, class Traits>
int32_t TypedVector<Self, Traits>::lastIndexOf(const T& value, std::optional<int32_t> fromIndex) const {
    const auto& v = array_->items;
    int32_t len = get_length();
    // With 5 elements, no fromIndex or 9 starts at 4. A negative fromIndex, or an empty vector,
    // gives a negative start, so the loop is skipped and the result is -1.
    int32_t start = !fromIndex || *fromIndex >= len ? len - 1 : *fromIndex;
    for (int32_t i = start; i >= 0; --i)
        if (Traits::equals(Traits::load(v[static_cast<size_t>(i)]), value)) return i;
    return -1;
}

template <class Self, class Traits>
auto TypedVector<Self, Traits>::pop() -> std::optional<T> {
    auto& v = array_->items;
    if (this->fixed || v.empty()) return std::nullopt;
    T out = Traits::load(v.back());
    v.pop_back();
    return out;
}

template <class Self, class Traits>
typename Traits::Elem TypedVector<Self, Traits>::removeAt(int32_t index) {
    auto& v = array_->items;
    int32_t len = get_length();
    if (this->fixed && index >= len) return Traits::def();
    if (index < 0) index = std::max(index + len, 0);
    // On an empty vector -1 has become 0 above and is caught here. The default returned looks the
    // same as a stored default value.
    if (index >= len) return Traits::def();
    T out = Traits::load(v[static_cast<size_t>(index)]);
    v.erase(v.begin() + index);
    return out;
}

template <class Self, class Traits>
auto TypedVector<Self, Traits>::reverse() -> rt::Ref<Base> {
    // Reverses in place and returns this same vector, so a caller who needs the old order must
    // copy first.
    std::reverse(array_->items.begin(), array_->items.end());
    return rt::Ref<Base>(this);
}

template <class Self, class Traits>
auto TypedVector<Self, Traits>::shift() -> std::optional<T> {
    auto& v = array_->items;
    if (this->fixed || v.empty()) return std::nullopt;
    T out = Traits::load(v.front());
    // Moves each remaining element down one place, so the cost grows with the length, unlike pop.
    v.erase(v.begin());
    return out;
}

template <class Self, class Traits>
auto TypedVector<Self, Traits>::slice(int32_t start, int32_t end) const -> rt::Ref<Base> {
    const auto& v = array_->items;
    int32_t len = get_length();
    if (start < 0) start = std::max(start + len, 0);
    // With 5 elements, start -2 and end -1 become 3 and 4, giving one element. An end still
    // negative after this, or a start past the end, gives an empty vector.
    if (end < 0) end += len;
    end = std::min(end, len);
    if (end <= start) return make_({}, false);
    return make_(std::vector<S>(v.begin() + start, v.begin() + end), false);
}

template <class Self, class Traits>
void TypedVector<Self, Traits>::sort(const Compare& compare) {
    // A stable merge sort over a copy: a comparator that is inconsistent, throws, or changes this
    // vector cannot make it read out of bounds; the result replaces the elements only when it finished.
    std::vector<S> work = array_->items;
    std::vector<S> tmp(work.size());
    // Each pass merges sorted runs of width into runs twice as long: 3 1 2 becomes 1 3 2 at width
    // 1, then 1 2 3 at width 2.
    for (size_t width = 1; width < work.size(); width *= 2) {
        for (size_t lo = 0; lo < work.size(); lo += 2 * width) {
            size_t mid = std::min(lo + width, work.size()), hi = std::min(lo + 2 * width, work.size());
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) {
                // Take from the right only when it is strictly smaller: equal elements keep their order.
                if (compare(Traits::load(work[j]), Traits::load(work[i])) < 0) tmp[k++] = work[j++];
                else tmp[k++] = work[i++];
            }
            while (i < mid) tmp[k++] = work[i++];
            while (j < hi) tmp[k++] = work[j++];
        }
        // The merged runs become the next pass's input, and the old buffer can be reused because
        // each pass writes every position.
        work.swap(tmp);
    }
    // Changes the comparator made to this vector's elements are overwritten here by the sorted
    // copy.
    array_->items = std::move(work);
}

template <class Self, class Traits>
auto TypedVector<Self, Traits>::splice(int32_t start, int32_t deleteCount) -> rt::Ref<Base> {
    auto& v = array_->items;
    int32_t len = get_length();
    if (start < 0) start = std::max(start + len, 0);
    if (start >= len || deleteCount < 0) return make_({}, false);
    // With 5 elements, start -2 and deleteCount 10, start becomes 3 and count 2. Limiting by len -
    // start avoids adding start to a large deleteCount, which could overflow.
    int32_t count = std::min(deleteCount, len - start);
    std::vector<S> removed(v.begin() + start, v.begin() + start + count);
    v.erase(v.begin() + start, v.begin() + start + count);
    return make_(std::move(removed), false);
}

template <class Self, class Traits>
void TypedVector<Self, Traits>::unshift(const T& value) {
    auto& v = array_->items;
    if (this->fixed) return;
    if (v.size() >= static_cast<size_t>(INT32_MAX)) detail::indexOutOfRange(int64_t(v.size()) + 1, int64_t(v.size()));
    try {
        v.insert(v.begin(), Traits::store(value));
    } catch (const std::bad_alloc&) {
        detail::outOfMemory();
    }
}

template <class Self, class Traits>
rt::String TypedVector<Self, Traits>::toString() const {
    // At the nesting limit join returns "...", so the text is "[...]".
    return rt::String::concat({"[", join(rt::String(",")).view(), "]"});
}

}  // namespace kite::_Vector
