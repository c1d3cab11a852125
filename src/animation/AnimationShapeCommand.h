#pragma once
// One drawing command of a shape or glyph outline: the constructor and its parameters by position, as
// the reader converted them (coordinates in pixels; the line style's and the gradient's codes raw).
#include <cstdint>
#include <span>
#include <vector>

#include "runtime/Dynamic.h"

namespace animation {

struct AnimationShapeCommand {
    enum Kind : int32_t { BeginBitmapFill, BeginFill, BeginGradientFill, CurveTo, EndFill, LineStyle, LineTo, MoveTo };
    Kind kind = EndFill;
    std::vector<rt::Dynamic> params;

    rt::Dynamic param(std::size_t i) const;
    double number(std::size_t i) const;

    // How many parameters the reader gives each kind.
    static constexpr std::size_t paramCount(Kind kind) {
        constexpr std::size_t counts[] = {4, 2, 8, 4, 0, 8, 2, 2};
        return counts[kind];
    }
    // Whether the reader gives the kind numbers only: a colour and an alpha, or coordinates. The colour
    // of a fill is an int, every other such parameter a double.
    static constexpr bool numeric(Kind kind) { return kind != BeginBitmapFill && kind != BeginGradientFill && kind != LineStyle; }

    static void registerClass();
};

using ShapeCommands = std::vector<AnimationShapeCommand>;

// A command read where it is kept: a record's parameters as values, or a numeric command's as the
// doubles a shape keeps in flat form.
struct ShapeCommandView {
    AnimationShapeCommand::Kind kind;
    std::span<const rt::Dynamic> values;
    std::span<const double> numbers;

    ShapeCommandView(AnimationShapeCommand::Kind k, std::span<const rt::Dynamic> v) : kind(k), values(v) {}
    ShapeCommandView(AnimationShapeCommand::Kind k, std::span<const double> n) : kind(k), numbers(n) {}
    ShapeCommandView(const AnimationShapeCommand& c) : kind(c.kind), values(c.params) {}

    std::size_t size() const { return values.size() + numbers.size(); }
    // Parameter i, or null past the end.
    rt::Dynamic param(std::size_t i) const {
        if (i < values.size()) return values[i];
        if (i >= numbers.size()) return rt::Dynamic();
        if (kind == AnimationShapeCommand::BeginFill && i == 0) return rt::Dynamic(static_cast<int32_t>(numbers[0]));
        return rt::Dynamic(numbers[i]);
    }
    double number(std::size_t i) const {
        if (i < numbers.size()) return numbers[i];
        return i < values.size() ? values[i].toNumber() : rt::Dynamic().toNumber();
    }
    // Every parameter as a value, as a record holds them.
    std::vector<rt::Dynamic> paramValues() const {
        std::vector<rt::Dynamic> out;
        out.reserve(size());
        for (std::size_t i = 0; i < size(); ++i) out.push_back(param(i));
        return out;
    }
};

inline rt::Dynamic AnimationShapeCommand::param(std::size_t i) const { return ShapeCommandView(*this).param(i); }
inline double AnimationShapeCommand::number(std::size_t i) const { return ShapeCommandView(*this).number(i); }

}  // namespace animation
