#include "animation/_internal/ShapeCommandList.h"

namespace animation::_internal {

ShapeCommandList& ShapeCommandList::operator=(std::nullopt_t) noexcept {
    records_.reset();
    flat_ = false;
    kinds_ = {};
    numbers_ = {};
    values_ = {};
    return *this;
}

ShapeCommandList& ShapeCommandList::operator=(ShapeCommands commands) {
    *this = std::nullopt;
    records_ = std::move(commands);
    return *this;
}

ShapeCommandList ShapeCommandList::flat(std::size_t size) {
    ShapeCommandList list;
    list.flat_ = true;
    // Every command but a bare line style or end of fill takes at least one element per parameter.
    list.kinds_.reserve(size);
    list.numbers_.reserve(size);
    return list;
}

void ShapeCommandList::add(Kind kind, std::span<const rt::Dynamic> params) {
    std::size_t n = AnimationShapeCommand::paramCount(kind);
    kinds_.push_back(static_cast<uint8_t>(kind));
    for (std::size_t i = 0; i < n; ++i) {
        rt::Dynamic v = i < params.size() ? params[i] : rt::Dynamic();
        if (AnimationShapeCommand::numeric(kind)) numbers_.push_back(v.toNumber());
        else values_.push_back(std::move(v));
    }
}

void ShapeCommandList::add(Kind kind, std::initializer_list<double> params) {
    std::size_t n = AnimationShapeCommand::paramCount(kind);
    kinds_.push_back(static_cast<uint8_t>(kind));
    for (std::size_t i = 0; i < n; ++i) {
        double v = i < params.size() ? params.begin()[i] : 0;
        if (AnimationShapeCommand::numeric(kind)) numbers_.push_back(v);
        else values_.push_back(rt::Dynamic(v));
    }
}

ShapeCommands& ShapeCommandList::operator*() const {
    if (flat_) {
        ShapeCommands made;
        made.reserve(kinds_.size());
        forEach([&](ShapeCommandView c) { made.push_back({c.kind, c.paramValues()}); });
        flat_ = false;
        kinds_ = {};
        numbers_ = {};
        values_ = {};
        records_ = std::move(made);
    }
    return *records_;
}

}  // namespace animation::_internal
