/*
 * Implements the value operations of a texture slot's sampling settings: filling in defaults,
 * copying, comparing and registering the class.
 */
#include "kite/display/_internal/SamplerState.h"

#include "runtime/ClassBuilder.h"

namespace kite::display::_internal {

// The tests ask whether a code is present, not whether it is nonzero: a filter code of 0 stays 0,
// and only a missing one becomes 5.
SamplerState::SamplerState(Code wrap, Code filter, Code mipfilter, double lodBias, bool ignoreSampler, bool centroid,
                           bool textureAlpha)
    : centroid(centroid), filter(filter ? filter : 5), ignoreSampler(ignoreSampler), lodBias(lodBias),
      mipfilter(mipfilter ? mipfilter : 2), textureAlpha(textureAlpha), wrap(wrap ? wrap : 0) {}

rt::Ref<SamplerState> SamplerState::clone() const {
    auto c = rt::make<SamplerState>(wrap, filter, mipfilter, lodBias, ignoreSampler, centroid, textureAlpha);
    // The constructor has no argument for this flag, so it is carried over separately.
    c->mipmapGenerated = mipmapGenerated;
    return c;
}

void SamplerState::copyFrom(const SamplerState* other) {
    // Leaves this state's own ignoreSampler and mipmapGenerated as they were in every case.
    if (!other || other->ignoreSampler) return;
    wrap = other->wrap;
    filter = other->filter;
    mipfilter = other->mipfilter;
    lodBias = other->lodBias;
    centroid = other->centroid;
    textureAlpha = other->textureAlpha;
}

// Codes compare as optionals: two missing ones are equal, but a missing filter differs from an
// explicit 5. Centroid, ignoreSampler and mipmapGenerated do not count.
bool SamplerState::equals(const SamplerState* other) const {
    if (!other) return false;
    return wrap == other->wrap && filter == other->filter && mipfilter == other->mipfilter &&
           lodBias == other->lodBias && textureAlpha == other->textureAlpha;
}

void SamplerState::registerClass() {
    // The empty codes given as defaults let the constructor choose the actual values.
    rt::ClassBuilder<SamplerState>("kite.display._internal.SamplerState")
        .constructor<Code, Code, Code, double, bool, bool, bool>(rt::defaults(Code(), Code(), Code(), 0.0, false, false, false))
        .field("centroid", &SamplerState::centroid)
        .field("filter", &SamplerState::filter)
        .field("ignoreSampler", &SamplerState::ignoreSampler)
        .field("lodBias", &SamplerState::lodBias)
        .field("mipfilter", &SamplerState::mipfilter)
        .field("mipmapGenerated", &SamplerState::mipmapGenerated)
        .field("textureAlpha", &SamplerState::textureAlpha)
        .field("wrap", &SamplerState::wrap)
        .method("clone", &SamplerState::clone)
        .method("copyFrom", &SamplerState::copyFrom)
        .method("equals", &SamplerState::equals);
}

}  // namespace kite::display::_internal
