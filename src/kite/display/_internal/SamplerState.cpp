#include "kite/display/_internal/SamplerState.h"

#include "runtime/ClassBuilder.h"

namespace kite::display::_internal {

SamplerState::SamplerState(std::optional<int32_t> wrap, std::optional<int32_t> filter,
                           std::optional<int32_t> mipfilter, double lodBias, bool ignoreSampler, bool centroid,
                           bool textureAlpha)
    : centroid(centroid),
      filter(filter ? filter : 5),
      ignoreSampler(ignoreSampler),
      lodBias(lodBias),
      mipfilter(mipfilter ? mipfilter : 2),
      textureAlpha(textureAlpha),
      wrap(wrap ? wrap : 0) {}

void SamplerState::registerClass() {
    rt::ClassBuilder<SamplerState>("kite.display._internal.SamplerState")
        .constructor<std::optional<int32_t>, std::optional<int32_t>, std::optional<int32_t>, double, bool, bool, bool>(
            rt::defaults(std::optional<int32_t>(), std::optional<int32_t>(), std::optional<int32_t>(), 0.0, false,
                         false, false))
        .field("centroid", &SamplerState::centroid)
        .field("filter", &SamplerState::filter)
        .field("ignoreSampler", &SamplerState::ignoreSampler)
        .field("lodBias", &SamplerState::lodBias)
        .field("mipfilter", &SamplerState::mipfilter)
        .field("mipmapGenerated", &SamplerState::mipmapGenerated)
        .field("textureAlpha", &SamplerState::textureAlpha)
        .field("wrap", &SamplerState::wrap);
}

}  // namespace kite::display::_internal
