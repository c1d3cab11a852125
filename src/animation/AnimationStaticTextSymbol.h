#pragma once
// Text laid out at export time: runs of glyphs of embedded fonts, drawn once into a StaticText's drawing
// and copied for every later build.
#include <optional>

#include "animation/AnimationSymbol.h"
#include "kite/geom/Matrix.h"
#include "runtime/Array.h"

namespace kite::text {
class StaticText;
}

namespace animation {

class AnimationStaticTextSymbol : public AnimationSymbol {
public:
    AnimationStaticTextSymbol();
    ~AnimationStaticTextSymbol() override;

    std::optional<kite::geom::Matrix> matrix;
    rt::Ref<rt::Array> records;  // the records as read; null once built
    rt::Ref<kite::text::StaticText> rendered;

    rt::Ref<kite::display::DisplayObject> createObject_(AnimationLibrary* library) override;

    static void registerClass();
};

}  // namespace animation
