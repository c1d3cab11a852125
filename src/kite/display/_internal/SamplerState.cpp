#include "kite/display/_internal/SamplerState.h"

#include "runtime/ClassBuilder.h"

namespace kite::display::_internal {

SamplerState::SamplerState(Code wrap, Code filter, Code mipfilter, double lodBias, bool ignoreSampler, bool centroid,
                           bool textureAlpha)
    : centroid(centroid), filter(filter), ignoreSampler(ignoreSampler), lodBias(lodBias), mipfilter(mipfilter),
      textureAlpha(textureAlpha), wrap(wrap) {}

rt::Ref<SamplerState> SamplerState::clone() const {
    auto c = rt::make<SamplerState>(wrap ? wrap : Code(0), filter ? filter : Code(5), mipfilter ? mipfilter : Code(2),
                                    lodBias, ignoreSampler, centroid, textureAlpha);
    c->mipmapGenerated = mipmapGenerated;
    return c;
}

void SamplerState::copyFrom(const SamplerState* other) {
    if (!other || other->ignoreSampler) return;
    wrap = other->wrap;
    filter = other->filter;
    mipfilter = other->mipfilter;
    lodBias = other->lodBias;
    centroid = other->centroid;
    textureAlpha = other->textureAlpha;
}

bool SamplerState::equals(const SamplerState* other) const {
    if (!other) return false;
    return wrap == other->wrap && filter == other->filter && mipfilter == other->mipfilter &&
           lodBias == other->lodBias && textureAlpha == other->textureAlpha;
}

void SamplerState::registerClass() {
    rt::ClassBuilder<SamplerState>("kite.display._internal.SamplerState")
        .constructor<Code, Code, Code, double, bool, bool, bool>(rt::defaults(Code(0), Code(5), Code(2), 0.0, false, false, false))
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
