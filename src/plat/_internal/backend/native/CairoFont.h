#pragma once
// Text on cairo contexts: font options, font faces over the back end's FreeType faces, and glyph
// drawing; with the few context calls the text drawing needs beside the vector ones. Calls on an empty
// handle do nothing.
#include <cstdint>
#include <span>

#include "plat/_internal/backend/native/CairoContext.h"
#include "plat/_internal/backend/native/Handle.h"
#include "runtime/Object.h"

struct _cairo_font_options;
struct _cairo_font_face;

namespace plat::_internal::backend::native {

class FontFace;

struct CairoFontOptionsRelease {
    void operator()(_cairo_font_options* options) const noexcept;
};
using CairoFontOptionsHandle = Handle<_cairo_font_options*, CairoFontOptionsRelease>;

struct CairoFontFaceRelease {
    void operator()(_cairo_font_face* face) const noexcept;
};
using CairoFontFaceHandle = Handle<_cairo_font_face*, CairoFontFaceRelease>;

// A counted holder of a cairo font face, for objects above the back end that keep one between frames.
class CairoFontFace final : public rt::Object {
public:
    explicit CairoFontFace(CairoFontFaceHandle handle) noexcept : handle(std::move(handle)) {}
    CairoFontFaceHandle handle;
};

// One glyph to draw: its index in the face and its origin in user space.
struct CairoGlyph {
    uint32_t index = 0;
    double x = 0;
    double y = 0;
};

// cairo's own enumeration values for font options.
namespace cairo_font_value {
enum HintStyle : int { HINT_STYLE_DEFAULT = 0, HINT_STYLE_NONE = 1, HINT_STYLE_SLIGHT = 2 };
enum HintMetrics : int { HINT_METRICS_DEFAULT = 0, HINT_METRICS_OFF = 1, HINT_METRICS_ON = 2 };
}  // namespace cairo_font_value

CairoFontOptionsHandle plat_cairo_font_options_create();
void plat_cairo_font_options_set_hint_style(const CairoFontOptionsHandle& options, int style);
void plat_cairo_font_options_set_hint_metrics(const CairoFontOptionsHandle& options, int metrics);
void plat_cairo_font_options_set_antialias(const CairoFontOptionsHandle& options, int antialias);
void plat_cairo_set_font_options(const CairoContextHandle& cr, const CairoFontOptionsHandle& options);

// A cairo face over the FreeType face. The cairo face holds a reference to `face` (and so to the font
// bytes FreeType reads) until cairo destroys it, however long cairo keeps it cached. Empty for null.
CairoFontFaceHandle plat_cairo_ft_font_face_create(const rt::Ref<FontFace>& face, int loadFlags);
void plat_cairo_set_font_face(const CairoContextHandle& cr, const CairoFontFaceHandle& face);
// Sizes that are not finite are refused (cairo would keep an error for good).
void plat_cairo_set_font_size(const CairoContextHandle& cr, double size);
// Glyphs whose origin is not finite are left out.
void plat_cairo_show_glyphs(const CairoContextHandle& cr, std::span<const CairoGlyph> glyphs);

void plat_cairo_reset_clip(const CairoContextHandle& cr);
void plat_cairo_set_source_rgb(const CairoContextHandle& cr, double red, double green, double blue);
void plat_cairo_stroke(const CairoContextHandle& cr);

}  // namespace plat::_internal::backend::native
