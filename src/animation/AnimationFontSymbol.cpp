/*
 * Makes the font symbol's data readable by name. Plain metrics are bound as fields, while the
 * optional lists are turned into runtime arrays by getters each time they are read.
 */
#include "animation/AnimationFontSymbol.h"

#include "animation/_internal/ByName.h"
#include "runtime/ClassBuilder.h"

namespace animation {

void AnimationFontSymbol::registerClass() {
    using F = AnimationFontSymbol;
    rt::ClassBuilder<F, AnimationSymbol>("animation.AnimationFontSymbol")
        .constructor<>()
        .property("advances", [](const F& f) { return _internal::arrayOf(f.advances); })
        .field("ascent", &F::ascent)
        .field("bold", &F::bold)
        .property("codes", [](const F& f) { return _internal::arrayOf(f.codes); })
        .field("descent", &F::descent)
        .property("glyphs", [](const F& f) {
            // An absent glyph list reads as null, which keeps it distinct from a list with no
            // glyphs.
            if (!f.glyphs) return rt::Dynamic();
            auto out = rt::make<rt::Array>();
            // Glyphs without an outline are pushed too, so positions still line up with the stored
            // list.
            for (const std::optional<ShapeCommands>& glyph : *f.glyphs) out->push(_internal::commandsOf(glyph));
            return rt::Dynamic(out);
        })
        .field("italic", &F::italic)
        .field("leading", &F::leading)
        .field("name", &F::name);
}

}  // namespace animation
