#pragma once
// One shaped glyph: its index in the font, its pen advance and its offset from the pen, in pixels
// (y upwards, as HarfBuzz has it). Glyph 0 with zero advance is an empty entry for a text unit that
// shaped into no glyph of its own.
#include <cstdint>
#include <optional>
#include <vector>

#include "plat/math/Vector2.h"
#include "runtime/ByNameTraits.h"
#include "runtime/Object.h"

namespace rt {
class Array;
}

namespace kite::text::_internal {

struct GlyphPosition {
    int32_t glyph = 0;
    plat::math::Vector2 advance;
    plat::math::Vector2 offset;

    GlyphPosition() = default;
    GlyphPosition(int32_t glyph, const plat::math::Vector2& advance, const std::optional<plat::math::Vector2>& offset = {})
        : glyph(glyph), advance(advance), offset(offset.value_or(plat::math::Vector2())) {}

    static void registerClass();
};

// The positions of one shaped run. Shared by the caches and the layout groups that read it, and never
// changed once shaped: a group that grows makes a new list.
class GlyphPositions final : public rt::Object {
public:
    std::vector<GlyphPosition> items;

    GlyphPositions() = default;
    explicit GlyphPositions(std::vector<GlyphPosition> items) : items(std::move(items)) {}
    int32_t size() const { return static_cast<int32_t>(items.size()); }
    // By name: an array of boxed positions (copies).
    rt::Ref<rt::Array> toArray() const;
    // From an array of boxed positions; entries of other kinds are skipped, null gives an empty list.
    static rt::Ref<GlyphPositions> fromArray(const rt::Array* array);
};

}  // namespace kite::text::_internal

template <>
struct rt::Boxable<kite::text::_internal::GlyphPosition> {
    static constexpr std::string_view name = "kite.text._internal.GlyphPosition";
};
// By name a list of positions is an array of boxed positions (null reads as an empty list).
template <>
struct rt::ByNameValue<rt::Ref<kite::text::_internal::GlyphPositions>> {
    using P = kite::text::_internal::GlyphPositions;
    static rt::Ref<P> from(const rt::Dynamic& v);
    static rt::Dynamic to(const rt::Ref<P>& p);
    static constexpr bool copied = false;
};
