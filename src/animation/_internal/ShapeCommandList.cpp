/*
 * Holds the out-of-line half of a drawing-command list that is in one of three states: no value,
 * flat arrays, or records. Commands are appended with add after flat has opened the list, and the
 * first dereference converts them to records, which then stay. Appending belongs before that
 * dereference, because add writes the flat arrays while forEach walks the records once they exist.
 */
#include "animation/_internal/ShapeCommandList.h"

namespace animation::_internal {

ShapeCommandList& ShapeCommandList::operator=(std::nullopt_t) noexcept {
    records_.reset();
    flat_ = false;
    numbers_ = {};
    used_ = 0;
    values_ = {};
    return *this;
}

ShapeCommandList& ShapeCommandList::operator=(ShapeCommands commands) {
    *this = std::nullopt;
    // The list is emptied first, so records never sit beside leftover flat arrays.
    records_ = std::move(commands);
    return *this;
}

ShapeCommandList ShapeCommandList::flat(std::size_t size) {
    ShapeCommandList list;
    list.flat_ = true;
    // A command takes an element for its kind and one per numeric parameter, as the array does.
    list.numbers_.resize(size);
    return list;
}

void ShapeCommandList::add(Kind kind, std::span<const rt::Dynamic> params) {
    std::size_t n = AnimationShapeCommand::paramCount(kind);
    *room_(1) = static_cast<double>(kind);
    for (std::size_t i = 0; i < n; ++i) {
        rt::Dynamic v = i < params.size() ? params[i] : rt::Dynamic();
        if (AnimationShapeCommand::numeric(kind)) *room_(1) = v.toNumber();
        else values_.push_back(std::move(v));
    }
}

void ShapeCommandList::addValues_(Kind kind, std::initializer_list<double> params) {
    std::size_t n = AnimationShapeCommand::paramCount(kind);
    *room_(1) = static_cast<double>(kind);
    for (std::size_t i = 0; i < n; ++i) values_.push_back(rt::Dynamic(i < params.size() ? params.begin()[i] : 0));
}

ShapeCommands& ShapeCommandList::operator*() const {
    if (flat_) {
        ShapeCommands made;
        std::size_t count = 0;
        forEach([&](ShapeCommandView) { ++count; });
        made.reserve(count);
        forEach([&](ShapeCommandView c) { made.push_back({c.kind, c.paramValues()}); });
        // The flat form is dropped only after both walks are done, since forEach reads from it for
        // as long as records_ is empty.
        flat_ = false;
        numbers_ = {};
        used_ = 0;
        values_ = {};
        records_ = std::move(made);
    }
    return *records_;
}

}  // namespace animation::_internal
