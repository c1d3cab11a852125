/*
 * Converts position lists between the native vector and the array of boxed values used by name.
 * The ByNameValue functions at the end go through toArray and fromArray, and both directions copy
 * the entries.
 */
#include "kite/text/_internal/GlyphPosition.h"

#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"

namespace kite::text::_internal {

rt::Ref<rt::Array> GlyphPositions::toArray() const {
    auto out = rt::make<rt::Array>();
    out->items.reserve(items.size());
    for (const GlyphPosition& p : items) out->push(rt::toDynamic(p));
    return out;
}

rt::Ref<GlyphPositions> GlyphPositions::fromArray(const rt::Array* array) {
    auto out = rt::make<GlyphPositions>();
    if (!array) return out;
    // Skipped entries leave no gap: an array of three whose second entry is of another kind gives
    // two positions, the third moving to index 1.
    for (const rt::Dynamic& d : array->items)
        if (const GlyphPosition* p = rt::unboxOrNull<GlyphPosition>(d)) out->items.push_back(*p);
    return out;
}

void GlyphPosition::registerClass() {
    rt::ClassBuilder<GlyphPosition>("kite.text._internal.GlyphPosition")
        .constructor<int32_t, plat::math::Vector2, std::optional<plat::math::Vector2>>()
        .field("glyph", &GlyphPosition::glyph)
        .field("advance", &GlyphPosition::advance)
        .field("offset", &GlyphPosition::offset);
}

}  // namespace kite::text::_internal

rt::Ref<kite::text::_internal::GlyphPositions> rt::ByNameValue<rt::Ref<kite::text::_internal::GlyphPositions>>::from(
    const rt::Dynamic& v) {
    return P::fromArray(v.asArray());
}
rt::Dynamic rt::ByNameValue<rt::Ref<kite::text::_internal::GlyphPositions>>::to(const rt::Ref<P>& p) {
    // A null list goes out as null but reads back as an empty list, so a round trip does not keep
    // null.
    return p ? rt::Dynamic(p->toArray()) : rt::Dynamic();
}
