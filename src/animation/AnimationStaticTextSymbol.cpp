/*
 * Lays out text records as glyph outlines on a StaticText's Graphics while collecting the matching
 * characters into its text. A pen carries colour, font and position from record to record, so a
 * record needs to state only what changes. The first build drops the records and keeps text and
 * drawing in `rendered`, which later builds copy.
 */
#include "animation/AnimationStaticTextSymbol.h"

#include <string>

#include "animation/AnimationFontSymbol.h"
#include "animation/AnimationLibrary.h"
#include "animation/AnimationShapeSymbol.h"
#include "kite/display/Graphics.h"
#include "kite/text/StaticText.h"
#include "runtime/Anon.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"
#include "runtime/String.h"

namespace animation {

namespace {

using C = AnimationShapeCommand;

// The pen that carries from one record to the next: colour, font and position.
struct Pen {
    uint32_t color = 0xFFFFFF;  // alpha 0: glyphs before any colour are transparent
    rt::Ref<AnimationFontSymbol> font;
    double x = 0, y = 0;
};

// Each outline coordinate is scaled, then moved to the pen: with pen.x 10 and scale 0.5, an x of 4
// is drawn at 12.
void drawGlyph(kite::display::Graphics& g, const ShapeCommands& glyph, const Pen& pen, double scale) {
    auto px = [&](double v) { return pen.x + scale * v; };
    auto py = [&](double v) { return pen.y + scale * v; };
    for (const C& c : glyph) {
        switch (c.kind) {
            // The glyph's own fill colour is ignored in favour of the pen's. The top byte is the
            // alpha: 0x80FF0000 fills with 0xFF0000 at 128/255, about 0.5.
            case C::BeginFill: g.beginFill(static_cast<int32_t>(pen.color & 0xFFFFFF), ((pen.color >> 24) & 0xFF) / 255.0); break;
            case C::MoveTo: g.moveTo(px(c.number(0)), py(c.number(1))); break;
            case C::LineTo: g.lineTo(px(c.number(0)), py(c.number(1))); break;
            case C::CurveTo: g.curveTo(px(c.number(0)), py(c.number(1)), px(c.number(2)), py(c.number(3))); break;
            case C::EndFill: g.endFill(); break;
            case C::LineStyle: AnimationShapeSymbol::applyLineStyle_(g, c); break;
            case C::BeginBitmapFill:
            case C::BeginGradientFill: break;
        }
    }
}

// Appends one UTF-16 code unit's character (code 0 and lone surrogates included as the runtime keeps them).
void appendCode(std::u16string& text, int32_t code) { text.push_back(static_cast<char16_t>(code & 0xFFFF)); }

}  // namespace

AnimationStaticTextSymbol::AnimationStaticTextSymbol() = default;
AnimationStaticTextSymbol::~AnimationStaticTextSymbol() = default;

rt::Ref<kite::display::DisplayObject> AnimationStaticTextSymbol::createObject_(AnimationLibrary* library) {
    auto object = rt::make<kite::text::StaticText>();
    kite::display::Graphics& g = object->get_graphics();
    if (rendered) {
        object->text = rendered->text;
        g.copyFrom(rendered->get_graphics());
        return object;
    }
    std::u16string text;
    if (records) {
        Pen pen;
        // Only the matrix's translation is used, as the origin for the record offsets.
        double originX = matrix ? matrix->tx : 0, originY = matrix ? matrix->ty : 0;
        pen.x = originX;
        pen.y = originY;
        for (const rt::Dynamic& value : records->items) {
            rt::Anon* record = value.asAnon();
            if (!record) continue;
            // Without the key the previous font stays. An id that names no font symbol clears it,
            // and records are then skipped until one names a valid font.
            if (record->has("fontID")) {
                int32_t fontId = rt::conv::wrapInt32(record->get("fontID"));
                pen.font = library ? rt::cast<AnimationFontSymbol>(library->symbol(fontId)) : nullptr;
            }
            // Offsets count from the origin, not from the pen: with originX 5, an offset of 200
            // puts the pen at 15. A record without an offset continues where the last glyph ended.
            if (rt::Array* offset = record->get("offset").asArray()) {
                pen.x = originX + 0.05 * offset->get(0).toNumber();
                pen.y = originY + 0.05 * offset->get(1).toNumber();
            }
            if (record->has("color")) pen.color = rt::num::wrapToUInt32(record->get("color").toNumber());
            // Tested after offset and colour, so a record skipped here still moves and recolours
            // the pen for those that follow.
            if (!pen.font) continue;
            // The second factor is 1/1024. A fontHeight of 480 gives 0.0234375, so an outline
            // coordinate of 1024 lands 24 pixels from the pen.
            double scale = 0.05 * (record->get("fontHeight").toNumber() * 0.0009765625);
            rt::Array* glyphs = record->get("glyphs").asArray();
            rt::Array* advances = record->get("advances").asArray();
            const AnimationFontSymbol& font = *pen.font;
            for (int32_t i = 0; glyphs && i < glyphs->length(); ++i) {
                int32_t index = rt::conv::wrapInt32(glyphs->get(i));
                // An index outside the codes still appends code 0, keeping one code unit per glyph
                // in the text.
                bool inCodes = font.codes && index >= 0 && index < static_cast<int32_t>(font.codes->size());
                appendCode(text, inCodes ? (*font.codes)[index] : 0);
                // An index outside the outlines draws nothing; the pen still advances.
                if (font.glyphs && index >= 0 && index < static_cast<int32_t>(font.glyphs->size()) && (*font.glyphs)[index])
                    drawGlyph(g, *(*font.glyphs)[index], pen, scale);
                // Advances pair with glyphs by index, and one of 100 moves the pen 5 pixels.
                // Without an advances array the record's glyphs are drawn on top of each other.
                pen.x += 0.05 * (advances ? advances->get(i).toNumber() : 0);
            }
        }
    }
    object->text = rt::String::fromUtf16(text);
    records = nullptr;
    // Made even when there were no records, so an empty result is reused as well. Text and
    // graphics are both stored because the early return above restores both.
    rendered = rt::make<kite::text::StaticText>();
    rendered->text = object->text;
    rendered->get_graphics().copyFrom(g);
    return object;
}

void AnimationStaticTextSymbol::registerClass() {
    using S = AnimationStaticTextSymbol;
    // Once an object has been built, `records` reads null and `rendered` is set.
    rt::ClassBuilder<S, AnimationSymbol>("animation.AnimationStaticTextSymbol")
        .constructor<>()
        .field("matrix", &S::matrix)
        .field("records", &S::records)
        .field("rendered", &S::rendered);
}

}  // namespace animation
