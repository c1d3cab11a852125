/*
 * Forwards shaping to the native HarfBuzz layer through counted handles. A caller adds text to a
 * buffer, sets its direction, script and language, shapes it with a font, then reads infos and
 * positions, which match index by index. Shaping turns the buffer's characters into glyphs in
 * place, so reset comes before the next text.
 */
#include "plat/text/harfbuzz/HarfBuzz.h"

#include <string>

#include "plat/_internal/backend/native/HarfBuzz.h"
#include "plat/text/Font.h"

namespace plat::text::harfbuzz {

namespace native = plat::_internal::backend::native;

rt::Ref<HBFont> HBFont::createReferenced(Font& font) {
    // The native call takes the face by reference, so a null one has to be turned away before the
    // dereference.
    if (!font.src) return nullptr;
    rt::Ref<native::HbFont> handle = native::plat_hb_ft_font_create_referenced(*font.src);
    return handle ? rt::make<HBFont>(std::move(handle)) : nullptr;
}

// The other methods dereference handle_ unchecked, so the handle must not be null;
// createReferenced filters that case out.
HBFont::HBFont(rt::Ref<native::HbFont> handle) : handle_(std::move(handle)) {}
HBFont::~HBFont() = default;

void HBFont::setLoadFlags(int32_t flags) { native::plat_hb_ft_font_set_load_flags(*handle_, flags); }
void HBFont::syncSize() { native::plat_hb_ft_font_sync_size(*handle_); }

HBBuffer::HBBuffer() : handle_(native::plat_hb_buffer_create()) {}
HBBuffer::~HBBuffer() = default;

void HBBuffer::reset() { native::plat_hb_buffer_reset(*handle_); }
void HBBuffer::setDirection(int32_t direction) { native::plat_hb_buffer_set_direction(*handle_, direction); }
void HBBuffer::setScript(uint32_t tag) { native::plat_hb_buffer_set_script(*handle_, tag); }

void HBBuffer::setLanguage(const rt::String& language) {
    // Passes a null pointer rather than an empty string, which keeps "no language" distinct from
    // an empty tag.
    if (language.isNull()) return native::plat_hb_buffer_set_language(*handle_, nullptr);
    std::string tag(language.view());
    native::plat_hb_buffer_set_language(*handle_, &tag);
}

void HBBuffer::setClusterLevel(int32_t level) { native::plat_hb_buffer_set_cluster_level(*handle_, level); }

// An itemLength of -1 runs to the end of the text.
void HBBuffer::addUTF16(std::u16string_view text, uint32_t itemOffset, int32_t itemLength) {
    native::plat_hb_buffer_add_utf16(*handle_, text, itemOffset, itemLength);
}

void HBBuffer::shape(HBFont& font) { native::plat_hb_shape(*font.handle_, *handle_); }

void HBBuffer::glyphInfos(std::vector<GlyphInfo>& out) const {
    out.clear();
    for (const native::HbGlyphInfo& i : native::plat_hb_buffer_get_glyph_infos(*handle_))
        out.push_back({i.codepoint, i.mask, i.cluster});
}

void HBBuffer::glyphPositions(std::vector<GlyphPosition>& out) const {
    out.clear();
    for (const native::HbGlyphPosition& p : native::plat_hb_buffer_get_glyph_positions(*handle_))
        out.push_back({p.x_advance, p.y_advance, p.x_offset, p.y_offset});
}

}  // namespace plat::text::harfbuzz
