#pragma once
// Font faces over FreeType: loading from bytes or a file, the face's names and global metrics, glyph
// lookup per UTF-8 code point, glyph metrics in design units, rendering to 8-bit grey records, and the
// outline decomposition. Faces are main-thread objects.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Object.h"

namespace rt {
class Anon;
}

struct FT_FaceRec_;

namespace plat::_internal::backend::native {

// A loaded face, counted: fonts that copy one another share it, and the last one to go releases it. It
// owns the font bytes, which FreeType reads for as long as the face lives.
class FontFace final : public rt::Object {
public:
    struct Impl;  // the FreeType face and its bytes; defined by the back end only
    explicit FontFace(Impl* impl) noexcept : impl_(impl) {}
    ~FontFace() override;
    Impl* impl() const noexcept { return impl_; }

private:
    Impl* impl_;
};

// The characters that glyph requests and the outline decomposition cover by default, in order.
inline constexpr std::string_view kFontDefaultCharacters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!@#$%^`'\"/\\&*()[]{}<>|:;_-+=?,. ";

// Global metrics of a glyph, unscaled (design units).
struct FontGlyphMetrics {
    double horizontalAdvance = 0;
    double verticalAdvance = 0;
    double height = 0;
    double horizontalBearingX = 0;
    double horizontalBearingY = 0;
    double verticalBearingX = 0;
    double verticalBearingY = 0;
};

// The FreeType face inside a loaded face, for the back end's other FreeType users (HarfBuzz's hb-ft).
FT_FaceRec_* plat_font_ft_face(const FontFace& face);

// Null when the bytes (or the file) hold no face FreeType can load. The bytes are copied.
rt::Ref<FontFace> plat_font_load_bytes(std::span<const uint8_t> bytes);
rt::Ref<FontFace> plat_font_load_file(const std::string& path);

// Empty when the face names no family.
std::string plat_font_get_family_name(const FontFace& face);
int32_t plat_font_get_ascender(const FontFace& face);
int32_t plat_font_get_descender(const FontFace& face);
int32_t plat_font_get_height(const FontFace& face);
int32_t plat_font_get_num_glyphs(const FontFace& face);
int32_t plat_font_get_underline_position(const FontFace& face);
int32_t plat_font_get_underline_thickness(const FontFace& face);
int32_t plat_font_get_units_per_em(const FontFace& face);

// The glyph of the first code point of the UTF-8 text; 0 (the missing glyph) for an empty text.
int32_t plat_font_get_glyph_index(const FontFace& face, std::string_view utf8);
// One glyph per code point. Malformed UTF-8 reads as U+FFFD.
std::vector<int32_t> plat_font_get_glyph_indices(const FontFace& face, std::string_view utf8);
// All zero when the glyph does not load.
FontGlyphMetrics plat_font_get_glyph_metrics(const FontFace& face, int32_t glyph);
// The pixel size of later rendering; sizes below 1 are ignored.
void plat_font_set_size(FontFace& face, int32_t size);

// A rendered-glyph record (32-bit little-endian glyph, width, height, left, top, then width × height grey
// bytes row by row), or empty when the glyph does not render (nor does one whose bitmap would be wider or
// taller than eight ems at the face's size, and 256 pixels).
std::vector<uint8_t> plat_font_render_glyph(FontFace& face, int32_t glyph);
// A 32-bit count, then one rendered-glyph record per glyph that rendered, in the order given.
std::vector<uint8_t> plat_font_render_glyphs(FontFace& face, std::span<const int32_t> glyphs);

// The outlines of the 94 default characters at `size` (26.6 units), as an object of plain fields:
// "family_name", "style_name", "em_size", "ascend", "descend", "height" and "glyphs", a list of
// {"char_code", "advance", "min_x", "max_x", "min_y", "max_y", "points"}, where points is the flat list of
// outline commands (1 move x y, 2 line x y, 3 conic cx cy x y, 4 cubic c1x c1y c2x c2y x y).
rt::Ref<rt::Anon> plat_font_outline_decompose(FontFace& face, int32_t size);

// Decodes UTF-8 into code points; a malformed sequence gives U+FFFD and resumes at the next byte.
std::vector<uint32_t> utf8CodePoints(std::string_view utf8);

}  // namespace plat::_internal::backend::native
