/*
 * Draws text on a cairo context and creates the font objects this needs. Options and faces come
 * from the two create functions as owning handles and are then set on a context, along with a
 * size. Glyph drawing reads that context state, so it has to be in place first. A creation that
 * fails in cairo gives an empty handle, which the other calls ignore.
 */
#include "plat/_internal/backend/native/CairoFont.h"

#include <cairo-ft.h>
#include <cairo.h>

#include <cmath>
#include <vector>

#include "plat/_internal/backend/native/FreeTypeFont.h"

namespace plat::_internal::backend::native {

namespace {

// The key of the user data that keeps a FreeType face alive for as long as cairo's face over it.
const cairo_user_data_key_t kFaceKey{};

// The temporary reference dies at the end of its statement, which drops exactly one count.
void releaseFace(void* data) {
    // Adopts the reference taken when the cairo face was made.
    rt::Ref<FontFace>::adopt(static_cast<FontFace*>(data));
}

}  // namespace

void CairoFontOptionsRelease::operator()(_cairo_font_options* options) const noexcept {
    cairo_font_options_destroy(options);
}

void CairoFontFaceRelease::operator()(_cairo_font_face* face) const noexcept { cairo_font_face_destroy(face); }

CairoFontOptionsHandle plat_cairo_font_options_create() {
    cairo_font_options_t* options = cairo_font_options_create();
    if (cairo_font_options_status(options) != CAIRO_STATUS_SUCCESS) {
        cairo_font_options_destroy(options);
        return {};
    }
    return CairoFontOptionsHandle(options);
}

// The cast does not check the range, so style has to be one of cairo's own values, such as 2 for
// slight hinting.
void plat_cairo_font_options_set_hint_style(const CairoFontOptionsHandle& options, int style) {
    if (options) cairo_font_options_set_hint_style(options.get(), static_cast<cairo_hint_style_t>(style));
}

void plat_cairo_font_options_set_hint_metrics(const CairoFontOptionsHandle& options, int metrics) {
    if (options) cairo_font_options_set_hint_metrics(options.get(), static_cast<cairo_hint_metrics_t>(metrics));
}

void plat_cairo_font_options_set_antialias(const CairoFontOptionsHandle& options, int antialias) {
    if (options) cairo_font_options_set_antialias(options.get(), static_cast<cairo_antialias_t>(antialias));
}

// cairo copies the options, so a later change through the handle needs another call here to reach
// the context.
void plat_cairo_set_font_options(const CairoContextHandle& cr, const CairoFontOptionsHandle& options) {
    if (cr && options) cairo_set_font_options(cr.get(), options.get());
}

CairoFontFaceHandle plat_cairo_ft_font_face_create(const rt::Ref<FontFace>& face, int loadFlags) {
    if (!face) return {};
    FT_Face ft = plat_font_ft_face(*face);
    if (!ft) return {};
    cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(ft, loadFlags);
    if (cairo_font_face_status(cairoFace) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(cairoFace);
        return {};
    }
    // cairo may keep the face cached after our handle goes, and reads the FreeType face while it does:
    // the face holds a counted reference to the font until cairo's destroy callback drops it.
    FontFace* held = rt::Ref<FontFace>(face).leak_();
    // On success the callback owns the count. On failure cairo never calls it, so the count is
    // given back by hand.
    if (cairo_font_face_set_user_data(cairoFace, &kFaceKey, held, releaseFace) != CAIRO_STATUS_SUCCESS) {
        releaseFace(held);
        cairo_font_face_destroy(cairoFace);
        return {};
    }
    return CairoFontFaceHandle(cairoFace);
}

void plat_cairo_set_font_face(const CairoContextHandle& cr, const CairoFontFaceHandle& face) {
    if (cr && face) cairo_set_font_face(cr.get(), face.get());
}

void plat_cairo_set_font_size(const CairoContextHandle& cr, double size) {
    if (cr && std::isfinite(size)) cairo_set_font_size(cr.get(), size);
}

// Of three glyphs with one at a NaN x, two reach cairo; if none is left, cairo is not called at
// all.
void plat_cairo_show_glyphs(const CairoContextHandle& cr, std::span<const CairoGlyph> glyphs) {
    if (!cr || glyphs.empty()) return;
    std::vector<cairo_glyph_t> out;
    out.reserve(glyphs.size());
    for (const CairoGlyph& g : glyphs)
        if (std::isfinite(g.x) && std::isfinite(g.y)) out.push_back({g.index, g.x, g.y});
    if (!out.empty()) cairo_show_glyphs(cr.get(), out.data(), static_cast<int>(out.size()));
}

// Drops even a clip set before the last save; the matching restore brings that one back.
void plat_cairo_reset_clip(const CairoContextHandle& cr) {
    if (cr) cairo_reset_clip(cr.get());
}

void plat_cairo_set_source_rgb(const CairoContextHandle& cr, double red, double green, double blue) {
    if (cr) cairo_set_source_rgb(cr.get(), red, green, blue);
}

// cairo clears the path after stroking, so a second stroke needs a new path.
void plat_cairo_stroke(const CairoContextHandle& cr) {
    if (cr) cairo_stroke(cr.get());
}

}  // namespace plat::_internal::backend::native
