#pragma once
// A font embedded in the library: glyph outlines on a 1024 em square, the code each stands for, and the
// vertical metrics (in twentieths of those units). Data only: builds nothing.
#include <optional>
#include <vector>

#include "animation/AnimationShapeCommand.h"
#include "animation/AnimationSymbol.h"

namespace animation {

class AnimationFontSymbol : public AnimationSymbol {
public:
    std::optional<std::vector<int32_t>> advances;
    int32_t ascent = 0;
    bool bold = false;
    std::optional<std::vector<int32_t>> codes;
    int32_t descent = 0;
    // One outline per glyph; an entry is empty when the document gave none.
    std::optional<std::vector<std::optional<ShapeCommands>>> glyphs;
    bool italic = false;
    int32_t leading = 0;
    rt::String name;

    static void registerClass();
};

}  // namespace animation
