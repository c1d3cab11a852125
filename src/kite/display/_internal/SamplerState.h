#pragma once
// The sampling settings of one texture slot: wrap, filter and mip filter (each a code or no value), the
// level-of-detail bias and flags. Textures keep a copy of the state last applied to them and compare by
// `equals`, which ignores the flags that set no GL parameter.
#include <cstdint>
#include <optional>

#include "runtime/Object.h"

namespace kite::display::_internal {

class SamplerState : public rt::Object {
public:
    using Code = std::optional<int32_t>;

    // Null codes take their defaults: CLAMP (0), NEAREST (5), MIPNONE (2); no bias, no flags.
    explicit SamplerState(Code wrap = std::nullopt, Code filter = std::nullopt, Code mipfilter = std::nullopt, double lodBias = 0,
                          bool ignoreSampler = false, bool centroid = false, bool textureAlpha = false);

    bool centroid = false;
    Code filter;
    bool ignoreSampler = false;
    double lodBias = 0;
    Code mipfilter;
    bool mipmapGenerated = false;
    bool textureAlpha = false;
    Code wrap;

    // A copy of all eight fields; a wrap, filter or mip filter without value becomes CLAMP, NEAREST, MIPNONE.
    rt::Ref<SamplerState> clone() const;
    // Copies wrap, filters, bias, centroid and the alpha flag; nothing for null or an ignored sampler.
    void copyFrom(const SamplerState* other);
    // Wrap, filters, bias and the alpha flag equal.
    bool equals(const SamplerState* other) const;

    static void registerClass();
};

}  // namespace kite::display::_internal
