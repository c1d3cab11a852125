#pragma once
// Text shaping over HarfBuzz's hb-ft: a HarfBuzz font over a loaded FreeType face, shaping buffers, and
// HarfBuzz's own glyph arrays. Each plat_hb_ function does what the HarfBuzz function of the same name
// without "plat_" does. Fonts and buffers are main-thread objects.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "runtime/Object.h"

namespace plat::_internal::backend::native {

class FontFace;

// A HarfBuzz font over a face. It holds the face (and so the font bytes) for as long as it lives.
class HbFont final : public rt::Object {
public:
    struct Impl;
    explicit HbFont(Impl* impl) noexcept : impl_(impl) {}
    ~HbFont() override;
    Impl* impl() const noexcept { return impl_; }

private:
    Impl* impl_;
};

class HbBuffer final : public rt::Object {
public:
    struct Impl;
    explicit HbBuffer(Impl* impl) noexcept : impl_(impl) {}
    ~HbBuffer() override;
    Impl* impl() const noexcept { return impl_; }

private:
    Impl* impl_;
};

// HarfBuzz's glyph records, field for field (the .cpp checks the layout), read in place.
struct HbGlyphInfo {
    uint32_t codepoint;  // the glyph index after shaping
    uint32_t mask;
    uint32_t cluster;
    uint32_t var1;
    uint32_t var2;
};
struct HbGlyphPosition {
    int32_t x_advance;  // 26.6 fixed point
    int32_t y_advance;
    int32_t x_offset;
    int32_t y_offset;
    uint32_t var;
};

// A font at the face's current pixel size; null when HarfBuzz cannot make one.
rt::Ref<HbFont> plat_hb_ft_font_create_referenced(FontFace& face);
void plat_hb_ft_font_set_load_flags(HbFont& font, int32_t flags);
// Re-reads the face's size (and forgets cached advances).
void plat_hb_ft_font_changed(HbFont& font);
// plat_hb_ft_font_changed when the face's pixel size is not the one this font last read: cairo and
// glyph rendering resize the same face, and a stale scale would mix two sizes in one run.
void plat_hb_ft_font_sync_size(HbFont& font);

rt::Ref<HbBuffer> plat_hb_buffer_create();
void plat_hb_buffer_reset(HbBuffer& buffer);
void plat_hb_buffer_set_direction(HbBuffer& buffer, int32_t direction);
// A four-letter tag, big-endian ("Zyyy" is 0x5A797979).
void plat_hb_buffer_set_script(HbBuffer& buffer, uint32_t tag);
// The language of a BCP 47 tag; `tag` null (nullptr) takes the process's default language.
void plat_hb_buffer_set_language(HbBuffer& buffer, const std::string* tag);
void plat_hb_buffer_set_cluster_level(HbBuffer& buffer, int32_t level);
// Clusters are UTF-16 unit indices into `text`; item length -1 means to the end.
void plat_hb_buffer_add_utf16(HbBuffer& buffer, std::u16string_view text, uint32_t itemOffset, int32_t itemLength);
void plat_hb_shape(HbFont& font, HbBuffer& buffer);
// The buffer's arrays, valid until the buffer changes; empty when there is nothing.
std::span<const HbGlyphInfo> plat_hb_buffer_get_glyph_infos(HbBuffer& buffer);
std::span<const HbGlyphPosition> plat_hb_buffer_get_glyph_positions(HbBuffer& buffer);

}  // namespace plat::_internal::backend::native
