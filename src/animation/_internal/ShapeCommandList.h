#pragma once
// A shape's drawing commands, kept the way the reader decodes them: one array of doubles holding each
// command's kind followed by the parameters of the numeric kinds (fills of one colour, lines, curves,
// moves), and the parameters of the other kinds as values in a second array, each kind taking a fixed
// count. A library of thousands of shapes thus reads with one allocation per shape, not an object and a
// parameter array per command. To C++ the list reads as an optional list
// of command records: the first access through * or -> makes the records and keeps them from then on,
// so that a change made through them reaches the drawing. Reading by name and drawing walk whichever
// form the list holds, without making records.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "animation/AnimationShapeCommand.h"

namespace animation::_internal {

class ShapeCommandList {
public:
    using Kind = AnimationShapeCommand::Kind;

    ShapeCommandList() = default;
    ShapeCommandList(std::nullopt_t) noexcept {}
    ShapeCommandList(ShapeCommands commands) : records_(std::move(commands)) {}
    ShapeCommandList(const ShapeCommandList&) = default;
    ShapeCommandList& operator=(const ShapeCommandList&) = default;
    // A list moved from is left without commands.
    ShapeCommandList(ShapeCommandList&& o) noexcept
        : records_(std::move(o.records_)), flat_(std::exchange(o.flat_, false)), numbers_(std::move(o.numbers_)),
          used_(std::exchange(o.used_, 0)), values_(std::move(o.values_)) {
        o.records_.reset();
    }
    ShapeCommandList& operator=(ShapeCommandList&& o) noexcept {
        if (this != &o) {
            records_ = std::move(o.records_);
            o.records_.reset();
            flat_ = std::exchange(o.flat_, false);
            numbers_ = std::move(o.numbers_);
            used_ = std::exchange(o.used_, 0);
            values_ = std::move(o.values_);
        }
        return *this;
    }
    ShapeCommandList& operator=(std::nullopt_t) noexcept;
    ShapeCommandList& operator=(ShapeCommands commands);

    // An empty list in flat form, room reserved for a command array of `size` elements.
    static ShapeCommandList flat(std::size_t size);
    // Appends a command to a list in flat form with its kind's count of parameters: those given, cut
    // short or padded with nulls (zeros for a numeric kind); converted when given in the other form.
    void add(Kind kind, std::span<const rt::Dynamic> params);
    [[gnu::always_inline]] void add(Kind kind, std::initializer_list<double> params) {
        if (!AnimationShapeCommand::numeric(kind)) return addValues_(kind, params);
        std::size_t n = AnimationShapeCommand::paramCount(kind);
        double* to = room_(1 + n);
        to[0] = static_cast<double>(kind);
        for (std::size_t i = 0; i < n; ++i) to[1 + i] = i < params.size() ? params.begin()[i] : 0;
    }

    bool has_value() const noexcept { return flat_ || records_; }
    explicit operator bool() const noexcept { return has_value(); }
    void reset() noexcept { *this = std::nullopt; }

    // The commands as records, made at the first access. Only on a list that has a value.
    ShapeCommands& operator*() const;
    ShapeCommands* operator->() const { return &**this; }

    // Calls f(ShapeCommandView) for each command in order, from whichever form the list holds.
    template <class F>
    void forEach(F&& f) const {
        if (records_) {
            for (const AnimationShapeCommand& c : *records_) f(ShapeCommandView(c));
            return;
        }
        const double* number = numbers_.data();
        const double* end = number + used_;
        const rt::Dynamic* value = values_.data();
        while (number != end) {
            auto kind = static_cast<Kind>(*number++);
            std::size_t n = AnimationShapeCommand::paramCount(kind);
            if (AnimationShapeCommand::numeric(kind)) {
                f(ShapeCommandView(kind, std::span<const double>(number, n)));
                number += n;
            } else {
                f(ShapeCommandView(kind, std::span<const rt::Dynamic>(value, n)));
                value += n;
            }
        }
    }

private:
    void addValues_(Kind kind, std::initializer_list<double> params);
    // Room for n more doubles after those used, taken as used.
    [[gnu::always_inline]] double* room_(std::size_t n) {
        if (numbers_.size() - used_ < n) [[unlikely]]
            numbers_.resize(std::max(used_ + n, 2 * numbers_.size()));
        double* at = numbers_.data() + used_;
        used_ += n;
        return at;
    }

    // Reading through * or -> turns the flat form into records; both are the same list to a reader.
    mutable std::optional<ShapeCommands> records_;
    mutable bool flat_ = false;
    // Each command's kind, then its numeric parameters; the first used_ elements are commands, the rest room.
    mutable std::vector<double> numbers_;
    mutable std::size_t used_ = 0;
    mutable std::vector<rt::Dynamic> values_;
};

}  // namespace animation::_internal
