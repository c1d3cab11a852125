// Any bytes as a font file: either no font, or a font whose metrics, glyph lookups, renders, atlas and
// outline decomposition all answer without a crash.
#include <cstddef>
#include <cstdint>
#include <span>

#include "plat/graphics/_internal/PixelBytes.h"
#include "plat/text/Font.h"
#include "runtime/Anon.h"
#include "runtime/Thrown.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rt::Ref<plat::text::Font> font = plat::text::Font::fromBytes(plat::graphics::_internal::bytesOf({data, data + size}));
    if (!font) return 0;
    try {
        std::vector<plat::text::Glyph> glyphs = font->getGlyphs();
        glyphs.push_back(font->numGlyphs);  // one past the last glyph
        glyphs.push_back(-1);
        for (plat::text::Glyph g : glyphs) font->getGlyphMetrics(g);
        font->renderGlyph(font->getGlyph("A"), 12);
        font->renderGlyphs(glyphs, 12);
        font->decompose();
    } catch (const rt::Thrown&) {
    }
    return 0;
}
