/*
 * Turns UTF-16 text into positioned glyphs by passing opaque C++ objects through to HarfBuzz. A
 * font is made over a loaded face, a buffer gets its text and properties, shaping rewrites the
 * buffer in place, and the results are read as views of its arrays. The face is shared with other
 * code that may resize it, so the font remembers the scale it last read, and
 * plat_hb_ft_font_sync_size should run before shaping.
 */
#include "plat/_internal/backend/native/HarfBuzz.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <cstddef>

#include "plat/_internal/backend/native/FreeTypeFont.h"

namespace plat::_internal::backend::native {

// The getters below reinterpret HarfBuzz's arrays as these structs, so a difference in size or
// field offset has to stop the build.
static_assert(sizeof(HbGlyphInfo) == sizeof(hb_glyph_info_t) && offsetof(HbGlyphInfo, codepoint) == offsetof(hb_glyph_info_t, codepoint) &&
              offsetof(HbGlyphInfo, cluster) == offsetof(hb_glyph_info_t, cluster));
static_assert(sizeof(HbGlyphPosition) == sizeof(hb_glyph_position_t) &&
              offsetof(HbGlyphPosition, x_advance) == offsetof(hb_glyph_position_t, x_advance) &&
              offsetof(HbGlyphPosition, y_advance) == offsetof(hb_glyph_position_t, y_advance) &&
              offsetof(HbGlyphPosition, x_offset) == offsetof(hb_glyph_position_t, x_offset) &&
              offsetof(HbGlyphPosition, y_offset) == offsetof(hb_glyph_position_t, y_offset));

struct HbFont::Impl {
    hb_font_t* font = nullptr;
    rt::Ref<FontFace> face;  // owns the FreeType face and its bytes, which HarfBuzz reads
    FT_Fixed xScale = 0, yScale = 0;
};

struct HbBuffer::Impl {
    hb_buffer_t* buffer = nullptr;
};

namespace {

// A face without an active size is remembered as scale 0.
void rememberSize(HbFont::Impl& f) {
    FT_Face face = plat_font_ft_face(*f.face);
    f.xScale = face->size ? face->size->metrics.x_scale : 0;
    f.yScale = face->size ? face->size->metrics.y_scale : 0;
}

}  // namespace

HbFont::~HbFont() {
    // The HarfBuzz font goes first: deleting `impl_` drops the reference to the face whose bytes
    // that font reads.
    if (impl_ && impl_->font) hb_font_destroy(impl_->font);
    delete impl_;
}

HbBuffer::~HbBuffer() {
    if (impl_ && impl_->buffer) hb_buffer_destroy(impl_->buffer);
    delete impl_;
}

rt::Ref<HbFont> plat_hb_ft_font_create_referenced(FontFace& face) {
    hb_font_t* font = hb_ft_font_create_referenced(plat_font_ft_face(face));
    // HarfBuzz reports a failed creation with its shared empty font, not with null, so both are
    // tested.
    if (!font || font == hb_font_get_empty()) return nullptr;
    auto* impl = new HbFont::Impl{font, rt::Ref<FontFace>(&face)};
    rememberSize(*impl);
    return rt::make<HbFont>(impl);
}

void plat_hb_ft_font_set_load_flags(HbFont& f, int32_t flags) { hb_ft_font_set_load_flags(f.impl()->font, flags); }

void plat_hb_ft_font_changed(HbFont& f) {
    hb_ft_font_changed(f.impl()->font);
    rememberSize(*f.impl());
}

void plat_hb_ft_font_sync_size(HbFont& f) {
    FT_Face face = plat_font_ft_face(*f.impl()->face);
    if (!face->size) return;
    // Comparing scales spares the cached advances when nothing was resized.
    if (face->size->metrics.x_scale != f.impl()->xScale || face->size->metrics.y_scale != f.impl()->yScale)
        plat_hb_ft_font_changed(f);
}

rt::Ref<HbBuffer> plat_hb_buffer_create() { return rt::make<HbBuffer>(new HbBuffer::Impl{hb_buffer_create()}); }

// Also clears direction, script and language, so these must be set again for the next run.
void plat_hb_buffer_reset(HbBuffer& b) { hb_buffer_reset(b.impl()->buffer); }

void plat_hb_buffer_set_direction(HbBuffer& b, int32_t direction) {
    hb_buffer_set_direction(b.impl()->buffer, static_cast<hb_direction_t>(direction));
}

void plat_hb_buffer_set_script(HbBuffer& b, uint32_t tag) {
    hb_buffer_set_script(b.impl()->buffer, hb_script_from_iso15924_tag(tag));
}

void plat_hb_buffer_set_language(HbBuffer& b, const std::string* tag) {
    // The explicit length means the tag is not searched for a terminator.
    hb_language_t language = tag ? hb_language_from_string(tag->data(), static_cast<int>(tag->size()))
                                 : hb_language_get_default();
    hb_buffer_set_language(b.impl()->buffer, language);
}

void plat_hb_buffer_set_cluster_level(HbBuffer& b, int32_t level) {
    hb_buffer_set_cluster_level(b.impl()->buffer, static_cast<hb_buffer_cluster_level_t>(level));
}

void plat_hb_buffer_add_utf16(HbBuffer& b, std::u16string_view text, uint32_t itemOffset, int32_t itemLength) {
    static_assert(sizeof(char16_t) == sizeof(uint16_t));
    // The whole text goes in, not just the item, so HarfBuzz sees the characters around it, which
    // matters for joined scripts. Clusters count from the start of `text`: an item at offset 5
    // begins with cluster 5.
    hb_buffer_add_utf16(b.impl()->buffer, reinterpret_cast<const uint16_t*>(text.data()), static_cast<int>(text.size()),
                        itemOffset, itemLength);
}

// Needs the text and direction set beforehand. The null and 0 mean that no extra font features are
// requested.
void plat_hb_shape(HbFont& f, HbBuffer& b) { hb_shape(f.impl()->font, b.impl()->buffer, nullptr, 0); }

std::span<const HbGlyphInfo> plat_hb_buffer_get_glyph_infos(HbBuffer& b) {
    unsigned int n = 0;
    hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(b.impl()->buffer, &n);
    if (!infos || n == 0) return {};
    // Entry i here and entry i of the positions describe the same glyph.
    return {reinterpret_cast<const HbGlyphInfo*>(infos), n};
}

std::span<const HbGlyphPosition> plat_hb_buffer_get_glyph_positions(HbBuffer& b) {
    unsigned int n = 0;
    hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(b.impl()->buffer, &n);
    if (!positions || n == 0) return {};
    return {reinterpret_cast<const HbGlyphPosition*>(positions), n};
}

}  // namespace plat::_internal::backend::native
