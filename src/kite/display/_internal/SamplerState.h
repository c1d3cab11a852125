#pragma once
// How one texture sampler reads a texture: wrap mode, filter, mip filter, level-of-detail bias and flags.
// The enumeration fields hold the context's nullable integer codes.
#include <cstdint>
#include <optional>

#include "runtime/Object.h"

namespace kite::display::_internal {

class SamplerState : public rt::Object {
public:
    // Null codes take their defaults: clamp (0), nearest (5), no mip filtering (2).
    explicit SamplerState(std::optional<int32_t> wrap = std::nullopt, std::optional<int32_t> filter = std::nullopt,
                          std::optional<int32_t> mipfilter = std::nullopt, double lodBias = 0.0,
                          bool ignoreSampler = false, bool centroid = false, bool textureAlpha = false);

    bool centroid = false;
    std::optional<int32_t> filter;
    bool ignoreSampler = false;
    double lodBias = 0.0;
    std::optional<int32_t> mipfilter;
    bool mipmapGenerated = false;
    bool textureAlpha = false;
    std::optional<int32_t> wrap;

    static void registerClass();
};

}  // namespace kite::display::_internal
