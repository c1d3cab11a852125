/*
 * Redraws a text field into the bitmap of its graphics, then shows that bitmap or the field's
 * cache. A redraw brings layout and bounds up to date, sizes the raster from them, clears or
 * creates the bitmap, and draws the box before the text. A text pass carries the scroll offsets
 * through the visible layout groups, and the engine keeps the font face between passes. The
 * graphics' bitmap and cairo context are set and dropped together, and the dirty flags are cleared
 * once a redraw ends.
 */
#include "kite/display/_internal/CairoTextField.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kite/display/BitmapData.h"
#include "kite/display/DisplayObjectRenderer.h"
#include "kite/display/Graphics.h"
#include "kite/display/_internal/CairoBitmap.h"
#include "kite/display/_internal/CairoDisplayObject.h"
#include "kite/display/_internal/CairoGraphics.h"
#include "kite/text/AntiAliasType.h"
#include "kite/text/TextField.h"
#include "kite/text/TextFormatAlign.h"
#include "kite/text/_internal/TextEngine.h"
#include "plat/_internal/backend/native/CairoFont.h"
#include "plat/graphics/cairo/Cairo.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"

namespace kite::display::_internal {

namespace native = plat::_internal::backend::native;
namespace cv = native::cairo_value;
namespace fv = native::cairo_font_value;
using plat::graphics::cairo::Cairo;
using text::TextField;
using text::TextFormat;
using text::_internal::TextEngine;
using text::_internal::TextLayoutGroup;

namespace {

void setColor(const native::CairoContextHandle& cr, int32_t color) {
    native::plat_cairo_set_source_rgb(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                                      (color & 0xFF) / 255.0);
}

// The x of the caret in an empty field, from its alignment and the default format's margins.
double emptyCaretOffset(const TextEngine& engine, const TextFormat& format) {
    const double w = engine.bounds.width - 4;
    const double left = format.leftMargin.value_or(0), right = format.rightMargin.value_or(0);
    const double indent = format.indent.value_or(0) + format.blockIndent.value_or(0);
    switch (format.align.value_or(-1)) {
        case text::TextFormatAlign::LEFT: return left + indent;
        case text::TextFormatAlign::RIGHT: return w - right;
        case text::TextFormatAlign::CENTER: return w / 2 + left / 2 - right / 2 + indent;
        case text::TextFormatAlign::JUSTIFY: return w / 2 + left + indent;
        default: return w / 2;
    }
}

// Unhinted glyphs without antialiasing for ADVANCED at sharpness 400 exactly; slight hinting otherwise.
// Set at every redraw, so that a change of either takes effect with the next one.
void setFontOptions(const native::CairoContextHandle& cr, const TextEngine& engine) {
    native::CairoFontOptionsHandle options = native::plat_cairo_font_options_create();
    const bool crisp = engine.antiAliasType == text::AntiAliasType::ADVANCED && engine.sharpness == 400;
    native::plat_cairo_font_options_set_hint_style(options, crisp ? fv::HINT_STYLE_NONE : fv::HINT_STYLE_SLIGHT);
    native::plat_cairo_font_options_set_hint_metrics(options, fv::HINT_METRICS_OFF);
    native::plat_cairo_font_options_set_antialias(options, crisp ? cv::ANTIALIAS_NONE : cv::ANTIALIAS_GOOD);
    native::plat_cairo_set_font_options(cr, options);
}

double sumHeights(const std::vector<double>& heights, int32_t from, int32_t to) {
    double sum = 0;
    for (int32_t i = std::max(from, 0); i <= to && i < static_cast<int32_t>(heights.size()); ++i)
        sum += heights[static_cast<size_t>(i)];
    return sum;
}

// What one pass of drawing text groups needs.
struct TextPass {
    TextField& field;
    TextEngine& engine;
    const native::CairoContextHandle& cr;
    const geom::Rectangle& bounds;
    double sx = 0, sy = 0;

    // The cairo face of the font, built again only when the font changes.
    const native::CairoFontFaceHandle* face(const rt::Ref<text::Font>& font) {
        if (engine.cairoFont_ && engine.font_ != font) engine.cairoFont_ = nullptr;
        if (!engine.cairoFont_) {
            engine.font_ = font;
            engine.cairoFont_ = rt::make<native::CairoFontFace>(native::plat_cairo_ft_font_face_create(font->src, 0));
        }
        // Points into the face held by the engine, so it is valid only until a call with another
        // font replaces that face; group uses it at once.
        return &static_cast<native::CairoFontFace*>(engine.cairoFont_.get())->handle;
    }

    void group(TextLayoutGroup& g, double caretHeight) {
        const TextFormat& format = *g.format;
        setColor(cr, format.color.value_or(0));
        rt::Ref<text::Font> font = TextEngine::getFontInstance(format);
        if (!font || !format.size) return;
        native::plat_cairo_set_font_face(cr, *face(font));
        native::plat_cairo_set_font_size(cr, *format.size);

        const double x0 = sx + g.offsetX - bounds.x, y0 = sy + g.offsetY + g.ascent - bounds.y;
        native::plat_cairo_move_to(cr, x0, y0);
        std::vector<native::CairoGlyph> glyphs;
        std::vector<int32_t> glyphAt;  // the position index of each glyph record
        double px = x0, py = y0;
        const int32_t n = g.positions ? g.positions->size() : 0;
        for (int32_t i = 0; i < n; ++i) {
            const auto& p = g.positions->items[static_cast<size_t>(i)];
            // Glyph 0 is left out and does not move the pen, so glyph records and positions can
            // differ in number. If the second of three positions is 0, glyphAt holds 0 and 2,
            // which lets selection still match glyphs to positions.
            if (p.glyph == 0) continue;
            glyphs.push_back({static_cast<uint32_t>(p.glyph), px + p.offset.x + 0.5, py - p.offset.y + 0.5});
            glyphAt.push_back(i);
            px += p.advance.x;
            py -= p.advance.y;
        }
        native::plat_cairo_show_glyphs(cr, glyphs);

        if (field.caretIndex_ >= 0 && engine.selectable) {
            const int32_t a = field.caretIndex_, e = field.selectionIndex_;
            if (a != e) selection(g, a, e, glyphs, glyphAt);
            else if (field.showCursor_ && g.startIndex <= a && a <= g.endIndex) caret(g, a, caretHeight);
        }
        if (format.underline.value_or(false)) {
            native::plat_cairo_new_path(cr);
            native::plat_cairo_set_line_width(cr, 1);
            // The half pixel centres the 1 wide line on a pixel row when nothing is scaled. With
            // an ascent of 12 and the baseline at 34, the line is at 2 + 34 + 0.5 = 36.5.
            const double y = std::floor(g.ascent * 0.185) + std::ceil(sy + g.offsetY + g.ascent - bounds.y) + 0.5;
            native::plat_cairo_move_to(cr, x0, y);
            native::plat_cairo_line_to(cr, x0 + g.width, y);
            native::plat_cairo_stroke(cr);
            native::plat_cairo_close_path(cr);
        }
    }

    void selection(TextLayoutGroup& g, int32_t a, int32_t e, const std::vector<native::CairoGlyph>& glyphs,
                   const std::vector<int32_t>& glyphAt) {
        const int32_t lo = std::min(a, e), hi = std::max(a, e);
        // The group takes part when either end of the selection touches it or the selection spans
        // it completely. The caret may lie before or after the other end, hence lo and hi.
        const bool holdsEnd = (g.startIndex <= a && a <= g.endIndex) || (g.startIndex <= e && e <= g.endIndex);
        const bool inside = g.startIndex > lo && g.endIndex < hi;
        if (!holdsEnd && !inside) return;
        // Cuts the selection to this group: for a group from 10 to 20 and a selection from 5 to
        // 15, s is 10 and t is 15.
        const int32_t s = std::max(lo, g.startIndex), t = std::min(hi, g.endIndex);
        std::optional<geom::Rectangle> r1 = field.getCharBoundaries(s), r2;
        // The right edge is the left side of the character at t. When the range reaches the
        // group's end there is no such character in the group, so the right side of the last one
        // plus 2 is taken.
        if (t < g.endIndex) {
            r2 = field.getCharBoundaries(t);
        } else if ((r2 = field.getCharBoundaries(g.endIndex - 1))) {
            r2->x += r2->width + 2;
        }
        if (!r1 || !r2) return;
        native::plat_cairo_set_source_rgb(cr, 0, 0, 0);
        native::plat_cairo_rectangle(cr, sx + r1->x - bounds.x, sy + r1->y - bounds.y, r2->x - r1->x, g.height);
        native::plat_cairo_fill(cr);
        native::plat_cairo_set_source_rgb(cr, 1, 1, 1);
        // The black box now covers the glyphs, so those in the range are drawn again in white.
        // Positions count from the group's start and t is exclusive: s 10 and t 15 in a group
        // starting at 10 select positions 0 to 4.
        std::vector<native::CairoGlyph> selected;
        for (size_t i = 0; i < glyphs.size(); ++i)
            if (glyphAt[i] >= s - g.startIndex && glyphAt[i] < t - g.startIndex) selected.push_back(glyphs[i]);
        native::plat_cairo_show_glyphs(cr, selected);
    }

    void caret(TextLayoutGroup& g, int32_t a, double h) {
        double advance = 0;
        for (int32_t i = 0; i < a - g.startIndex; ++i) advance += g.getAdvance(i);
        const double cy = sumHeights(engine.lineHeights, engine.get_scrollV() - 1, g.lineIndex - 1);
        const double x = std::floor(advance + g.offsetX) + 0.5 - engine.scrollH - bounds.x;
        native::plat_cairo_move_to(cr, x, cy + 2.5 - bounds.y);
        native::plat_cairo_set_line_width(cr, 1);
        native::plat_cairo_line_to(cr, x, cy + h - 1 - bounds.y);
        native::plat_cairo_stroke(cr);
    }
};

}  // namespace

void CairoTextField::render(TextField& field, CairoRenderer& renderer, const geom::Matrix&) {
    TextEngine& engine = *field.textEngine_;
    Graphics& graphics = *field.graphics_;
    rt::Ref<Cairo> cairo = graphics.cairo_;
    const bool boxed = engine.background || engine.border;
    geom::Rectangle bounds = boxed ? engine.bounds : engine.textBounds;
    double caretOffset = 0;
    rt::Ref<TextFormat> format = field.get_defaultTextFormat();

    if (field.dirty_) {
        field.updateLayout_();
        bounds = boxed ? engine.bounds : engine.textBounds;
        if (field.text_.length() == 0) {
            caretOffset = emptyCaretOffset(engine, *format);
            if (!boxed) {
                // Without a box the raster itself starts at the caret, which is why the caret
                // drawing below adds no caretOffset in that case.
                bounds.x = caretOffset;
                bounds.y = engine.bounds.y;
            }
        }
        // Compared before the assignment, so the epoch moves only when the bounds really change.
        if (!graphics.bounds_ || !graphics.bounds_->equals(&bounds)) ++Graphics::boundsEpoch_;
        graphics.bounds_ = bounds;
    }

    graphics.update_(renderer.worldTransform_, renderer.pixelRatio_);
    const double r = renderer.pixelRatio_;
    // Rounds to the nearest pixel, halves up: a ratio of 1.5 and a width of 33 give 49.5, so 50.
    const int32_t width = rt::num::truncToInt32(std::floor(r * graphics.width_ + 0.5));
    const int32_t height = rt::num::truncToInt32(std::floor(r * graphics.height_ + 0.5));
    // An empty text that is not null still counts as content, since the caret may have to be
    // drawn.
    const bool content = boxed || !field.text_.isNull();

    bool grow = false;
    if (cairo) {
        const Cairo::Surface& surface = graphics.bitmap_->getSurface();
        // A raster that is larger than needed is reused; only one that is too small is replaced.
        // Clearing the local cairo as well then sends the code below to the branch that makes a
        // new bitmap.
        grow = graphics.softwareDirty_ && (native::plat_cairo_image_surface_get_width(surface) < width ||
                                           native::plat_cairo_image_surface_get_height(surface) < height);
        if (!content || grow) {
            graphics.cairo_ = nullptr;
            graphics.bitmap_ = nullptr;
            graphics.visible_ = false;
            cairo = nullptr;
        }
    }
    // With both flags clear nothing needs drawing, unless a visible field has lost its bitmap. The
    // graphics' own flags are left as they are here.
    if (width < 1 || height < 1 || !content ||
        (!field.dirty_ && !graphics.softwareDirty_ && (!graphics.visible_ || graphics.bitmap_))) {
        field.dirty_ = false;
        return;
    }

    if (cairo) {
        const native::CairoContextHandle& cr = cairo->native_();
        native::plat_cairo_identity_matrix(cr);
        // An earlier text pass leaves its clip on this context; the clear would otherwise reach
        // only that area.
        native::plat_cairo_reset_clip(cr);
        native::plat_cairo_set_operator(cr, cv::OPERATOR_CLEAR);
        native::plat_cairo_paint(cr);
        native::plat_cairo_set_operator(cr, cv::OPERATOR_OVER);
    } else {
        // The headroom lets a growing field keep its bitmap for a while: a needed width of 200
        // gives 250. A first bitmap gets the exact size.
        int32_t w = grow ? rt::num::truncToInt32(1.25 * width) : width;
        int32_t h = grow ? rt::num::truncToInt32(1.25 * height) : height;
        // Without a GPU cap each side stops at the largest raster, so a huge field asks for no more.
        w = std::min(w, Graphics::maxRasterWidth_());
        h = std::min(h, Graphics::maxRasterHeight_());
        // Growth headroom only where a bitmap holds it; a field whose raster a bitmap cannot hold even
        // so is not drawn (logged once) until its size changes.
        if (grow && !BitmapData::sizeAllowed_(w, h)) {
            w = std::min(width, Graphics::maxRasterWidth_());
            h = std::min(height, Graphics::maxRasterHeight_());
        }
        if (!DisplayObjectRenderer::rasterAllowed_(&field, w, h, "text raster")) {
            graphics.cairo_ = nullptr;
            graphics.bitmap_ = nullptr;
            field.dirty_ = false;
            graphics.softwareDirty_ = false;
            graphics.set_dirty_(false);
            return;
        }
        auto bitmap = rt::make<BitmapData>(w, h, true, 0);
        cairo = rt::make<Cairo>(bitmap->getSurface());
        graphics.bitmap_ = bitmap;
        graphics.bitmapScale_ = r;
        graphics.cairo_ = cairo;
        graphics.visible_ = true;
        graphics.managed_ = true;
    }
    const native::CairoContextHandle& cr = cairo->native_();
    setFontOptions(cr, engine);

    // Scales to raster pixels here, so that the drawing code below can work in the field's units
    // whatever the pixel ratio.
    geom::Matrix matrix = graphics.renderTransform_;
    matrix.scale(r, r);
    renderer.applyMatrix(matrix, cairo.get());

    // The half-pixel inset puts the 1 wide border on whole pixels when nothing is scaled: a width
    // of 100 gives a path from 0.5 to 99.5.
    if (engine.border) native::plat_cairo_rectangle(cr, 0.5, 0.5, std::trunc(bounds.width - 1), std::trunc(bounds.height - 1));
    else native::plat_cairo_rectangle(cr, 0, 0, bounds.width, bounds.height);
    if (engine.background) {
        setColor(cr, engine.backgroundColor);
        native::plat_cairo_fill_preserve(cr);
    }
    if (engine.border) {
        setColor(cr, engine.borderColor);
        native::plat_cairo_set_line_width(cr, 1);
        native::plat_cairo_stroke(cr);
    }
    // Drops the box path where no stroke has consumed it, so that it cannot join the clip path
    // that follows.
    native::plat_cairo_new_path(cr);

    const double caretHeight = TextEngine::getFormatHeight(*format);
    const int32_t scrollV = engine.get_scrollV();
    if (!engine.text.empty()) {
        const double k = field.get_border() ? 1 : 0;
        native::plat_cairo_rectangle(cr, 0, 0, bounds.width - k, bounds.height - k);
        native::plat_cairo_clip(cr);
        TextPass pass{field, engine, cr, bounds};
        pass.sx = -engine.scrollH;
        pass.sy = -sumHeights(engine.lineHeights, 0, scrollV - 2);
        const int32_t bottom = engine.get_bottomScrollV();
        // The list is copied: a font lookup may not change it, but the groups must outlive the walk.
        const std::vector<rt::Ref<TextLayoutGroup>> groups = engine.layoutGroups;
        for (const rt::Ref<TextLayoutGroup>& g : groups) {
            // scrollV and bottom count lines from 1, lineIndex from 0: scrollV 3 and bottom 7 draw
            // line indices 2 to 6. The break relies on the groups being in line order.
            if (g->lineIndex < scrollV - 1) continue;
            if (g->lineIndex > bottom - 1) break;
            pass.group(*g, caretHeight);
        }
    } else if (field.caretIndex_ >= 0 && engine.selectable && field.showCursor_) {
        const double x = (boxed ? caretOffset : 0) - engine.scrollH + 2.5;
        const double s = sumHeights(engine.lineHeights, 0, scrollV - 2);
        setColor(cr, format->color.value_or(0));
        native::plat_cairo_new_path(cr);
        native::plat_cairo_move_to(cr, x, s + 2.5);
        native::plat_cairo_set_line_width(cr, 1);
        native::plat_cairo_line_to(cr, x, s + caretHeight - 1);
        native::plat_cairo_stroke(cr);
        native::plat_cairo_close_path(cr);
    }

    // Cairo has written to the surface directly, so the bitmap is told that its pixels changed.
    graphics.bitmap_->surfaceChanged_();
    field.dirty_ = false;
    graphics.softwareDirty_ = false;
    graphics.set_dirty_(false);
}

void CairoTextField::renderDrawable(DisplayObject& object, CairoRenderer& renderer) {
    auto* field = dynamic_cast<TextField*>(&object);
    if (!field) return;
    rt::Ref<TextField> keep(field);
    // Has to come before render, which clears the dirty_ flag passed here.
    renderer.updateCacheBitmap_(field, field->dirty_);
    if (field->cacheBitmap_ && !field->isCacheBitmapRender_) {
        CairoBitmap::render(*field->cacheBitmap_, renderer);
    } else {
        // Brings the raster up to date before the general display-object path draws the field.
        render(*field, renderer, field->worldTransform_);
        CairoDisplayObject::render(*field, renderer);
    }
    renderer.renderEvent_(*field);
}

void CairoTextField::renderDrawableMask(DisplayObject& object, CairoRenderer& renderer) {
    if (object.graphics_ && renderer.cairo) CairoGraphics::renderMask(*object.graphics_, *renderer.cairo);
}

// No instances: the three drawing functions, reachable by name.
void CairoTextField::registerClass() {
    using C = CairoTextField;
    rt::ClassBuilder<C>("kite.display._internal.CairoTextField")
        .staticMethod("render", &C::render)
        .staticMethod("renderDrawable", &C::renderDrawable)
        .staticMethod("renderDrawableMask", &C::renderDrawableMask);
}

}  // namespace kite::display::_internal
