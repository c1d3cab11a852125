// Any bytes as a rendered-glyph record and as a rendered-glyphs record: each reads, or raises the
// out-of-bounds error, and every placed glyph lies inside its atlas.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "plat/text/_internal/GlyphRecords.h"
#include "runtime/Thrown.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    using namespace plat::text::_internal;
    try {
        readGlyphRecord(bytes);
    } catch (const rt::Thrown&) {
    }
    try {
        std::optional<GlyphAtlas> atlas = packGlyphRecords(bytes);
        if (atlas) {
            if (atlas->pixels.size() != static_cast<size_t>(atlas->width) * static_cast<size_t>(atlas->height)) std::abort();
            for (const auto& [g, p] : atlas->glyphs)
                if (p.offsetX + p.width > atlas->width || p.offsetY + p.height > atlas->height) std::abort();
        }
    } catch (const rt::Thrown&) {
    }
    return 0;
}
