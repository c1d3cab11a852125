#pragma once
// A dynamic iterator: what the containers hand out for dynamic walks (map keys and values, the names
// of a dynamic object, an array's elements). hasNext and next are reachable by name.
#include <vector>

#include "runtime/Array.h"

namespace kite::utils::_internal {

class Iterator : public rt::Object {
public:
    virtual bool hasNext() = 0;
    virtual rt::Dynamic next() = 0;

    static void registerClass();
};

// Walks values taken when the iterator was made.
class SnapshotIterator final : public Iterator {
public:
    explicit SnapshotIterator(std::vector<rt::Dynamic> items) : items_(std::move(items)) {}
    bool hasNext() override { return pos_ < items_.size(); }
    rt::Dynamic next() override { return pos_ < items_.size() ? items_[pos_++] : rt::Dynamic(); }

private:
    std::vector<rt::Dynamic> items_;
    size_t pos_ = 0;
};

// Walks a live array, re-reading its length at every step.
class ArrayIterator final : public Iterator {
public:
    explicit ArrayIterator(rt::Ref<rt::Array> array) : array_(std::move(array)) {}
    bool hasNext() override { return array_ && pos_ < array_->length(); }
    rt::Dynamic next() override { return array_ ? array_->get(pos_++) : rt::Dynamic(); }

private:
    rt::Ref<rt::Array> array_;
    int32_t pos_ = 0;
};

}  // namespace kite::utils::_internal
