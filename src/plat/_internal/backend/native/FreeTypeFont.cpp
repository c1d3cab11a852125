/*
 * Turns font bytes into counted FreeType faces and answers queries on them. Both loaders end in
 * plat_font_load_bytes, which has FreeType read from a private copy of the bytes until the
 * FontFace is destroyed. Glyph work loads a glyph into the face's single slot and then reads that
 * slot, so a load overwrites the previous glyph. The size is also state on the face:
 * plat_font_set_size and plat_font_outline_decompose both change it, and later rendering uses
 * whichever came last.
 */
#include "plat/_internal/backend/native/FreeTypeFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstring>

#include "plat/_internal/backend/native/PosixFile.h"
#include "runtime/Anon.h"
#include "runtime/Array.h"

namespace plat::_internal::backend::native {

// FreeType keeps a pointer into `bytes`, so the vector must not be resized or replaced while
// `face` is open.
struct FontFace::Impl {
    FT_Face face = nullptr;
    std::vector<uint8_t> bytes;  // what a memory face reads from; empty for a file face
};

namespace {

// One library for the process, made on first use; faces are main-thread objects, and so is it.
FT_Library library() {
    // A failed initialisation is kept as null and not tried again, so the loaders then return null
    // for the rest of the process.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

// Hands `impl` over to a counted FontFace, whose destructor frees it; the caller must not delete
// it afterwards.
rt::Ref<FontFace> adopt(FontFace::Impl* impl) { return rt::make<FontFace>(impl); }

// Low byte first: 258 is written as 02 01 00 00. Going through uint32_t makes the shifts well
// defined for negative bearings, so -1 becomes four FF bytes.
void putInt(std::vector<uint8_t>& out, int32_t v) {
    auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// The widest or tallest bitmap a glyph may render to, in pixels: eight ems at the face's size, and never
// less than 256. Real glyphs, swashes and wide ligatures included, stay within a few ems; a broken or hostile
// font can scale one outline to tens of thousands of pixels a side (hundreds of megabytes for one glyph),
// which is refused as a glyph that does not render.
int64_t largestGlyphSide(FT_Face face) {
    int64_t ppem = face->size ? std::max(face->size->metrics.x_ppem, face->size->metrics.y_ppem) : 0;
    // At 20 pixels per em the limit is 256, since 8 × 20 is only 160; at 100 pixels per em it is
    // 800.
    return std::max<int64_t>(8 * ppem, 256);
}

// Appends one rendered-glyph record for the glyph in the slot; false when it does not render.
bool appendRecord(FT_Face face, int32_t glyph, std::vector<uint8_t>& out) {
    // Every failure returns before the first putInt, so `out` is untouched when the result is
    // false.
    if (glyph < 0 || FT_Load_Glyph(face, static_cast<FT_UInt>(glyph), FT_LOAD_DEFAULT) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    const int64_t largest = largestGlyphSide(face);
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        // Measured before rendering: the rasterizer would allocate and fill the whole bitmap first.
        FT_BBox box;
        // The control box also encloses off-curve points, so it can overstate the glyph's extent
        // but not understate it. Its units are 1/64 pixel, hence the division by 64.
        FT_Outline_Get_CBox(&slot->outline, &box);
        if ((static_cast<int64_t>(box.xMax) - box.xMin) / 64 > largest ||
            (static_cast<int64_t>(box.yMax) - box.yMin) / 64 > largest)
            return false;
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    // Checked again on the real bitmap: embedded bitmaps skip the outline test, and the division
    // there drops fractions, so a box 256.5 pixels wide counts as 256.
    if (slot->bitmap.width > largest || slot->bitmap.rows > largest) return false;
    FT_Bitmap* src = &slot->bitmap;
    FT_Bitmap converted;
    // Initialised even when no conversion follows, because FT_Bitmap_Done runs on it at the end in
    // either case.
    FT_Bitmap_Init(&converted);
    int scale = 1;
    if (src->pixel_mode != FT_PIXEL_MODE_GRAY) {
        // Embedded mono or packed bitmaps: one byte a pixel, levels widened to 0–255.
        if (FT_Bitmap_Convert(library(), src, &converted, 1) != 0) return false;
        // A converted mono bitmap holds only 0 and 1, which become 0 and 255.
        if (converted.num_grays == 2) scale = 255;
        src = &converted;
    }
    const auto width = static_cast<int32_t>(src->width), rows = static_cast<int32_t>(src->rows);
    putInt(out, glyph);
    putInt(out, width);
    putInt(out, rows);
    putInt(out, slot->bitmap_left);
    putInt(out, slot->bitmap_top);
    // Rows are copied one by one: the pitch may be wider than the row, or negative (bottom row first).
    const int pitch = src->pitch;
    const uint8_t* row = src->buffer;
    // Starts at the last row in memory, which is the top one. With 3 rows and a pitch of -4 the
    // loop reads at offsets 8, 4 and 0.
    if (pitch < 0 && rows > 0) row += static_cast<ptrdiff_t>(rows - 1) * -pitch;
    for (int32_t r = 0; r < rows; ++r, row += pitch) {
        if (scale == 1) {
            out.insert(out.end(), row, row + width);
        } else {
            for (int32_t x = 0; x < width; ++x) out.push_back(static_cast<uint8_t>(row[x] * scale));
        }
    }
    FT_Bitmap_Done(library(), &converted);
    return true;
}

// Collects an outline through FreeType's callbacks, which get the Decomposer back as `u`. Each
// command is its number followed by its coordinates, so a move to (64, 128) and a line to (320,
// 128) give 1, 64, 128, 2, 320, 128. A reader needs the number to know how many coordinates
// follow.
struct Decomposer {
    std::vector<double> points;
    static int move(const FT_Vector* to, void* u) { return add(u, 1, {to}); }
    static int line(const FT_Vector* to, void* u) { return add(u, 2, {to}); }
    static int conic(const FT_Vector* c, const FT_Vector* to, void* u) { return add(u, 3, {c, to}); }
    static int cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
        return add(u, 4, {c1, c2, to});
    }
    static int add(void* u, int op, std::initializer_list<const FT_Vector*> vs) {
        auto& p = static_cast<Decomposer*>(u)->points;
        p.push_back(op);
        for (const FT_Vector* v : vs) {
            p.push_back(static_cast<double>(v->x));
            p.push_back(static_cast<double>(v->y));
        }
        // Zero tells FreeType to go on; any other value would stop the walk.
        return 0;
    }
};

rt::Dynamic text(const char* s) { return s ? rt::Dynamic(rt::String(s)) : rt::Dynamic(); }

}  // namespace

FontFace::~FontFace() {
    // The face goes first, since closing it may still use the bytes that `impl_` owns.
    if (impl_ && impl_->face) FT_Done_Face(impl_->face);
    delete impl_;
}

rt::Ref<FontFace> plat_font_load_bytes(std::span<const uint8_t> bytes) {
    FT_Library lib = library();
    if (!lib || bytes.empty()) return nullptr;
    auto* impl = new FontFace::Impl{nullptr, std::vector<uint8_t>(bytes.begin(), bytes.end())};
    // Index 0 picks the first face of a font collection. On failure no face is open, so deleting
    // `impl` is enough.
    if (FT_New_Memory_Face(lib, impl->bytes.data(), static_cast<FT_Long>(impl->bytes.size()), 0, &impl->face) != 0) {
        delete impl;
        return nullptr;
    }
    return adopt(impl);
}

FT_FaceRec_* plat_font_ft_face(const FontFace& f) { return f.impl()->face; }

rt::Ref<FontFace> plat_font_load_file(const std::string& path) {
    FT_Library lib = library();
    if (!lib) return nullptr;
    // Through the one file reader (not FT_New_Face), so that a FIFO in place of a font is refused at once.
    // No real font comes near 64 MiB; a bigger file named as a font is refused before it is read.
    auto bytes = plat_file_read_all(path, 64u << 20);
    // The face makes its own copy, so the buffer read here need not outlive this call.
    return bytes ? plat_font_load_bytes(*bytes) : nullptr;
}

std::string plat_font_get_family_name(const FontFace& f) {
    const char* n = f.impl()->face->family_name;
    return n ? n : "";
}
// The metrics in this group are in font units and do not follow the size set on the face.
int32_t plat_font_get_ascender(const FontFace& f) { return f.impl()->face->ascender; }
int32_t plat_font_get_descender(const FontFace& f) { return f.impl()->face->descender; }
int32_t plat_font_get_height(const FontFace& f) { return f.impl()->face->height; }
int32_t plat_font_get_num_glyphs(const FontFace& f) { return static_cast<int32_t>(f.impl()->face->num_glyphs); }
int32_t plat_font_get_underline_position(const FontFace& f) { return f.impl()->face->underline_position; }
int32_t plat_font_get_underline_thickness(const FontFace& f) { return f.impl()->face->underline_thickness; }
int32_t plat_font_get_units_per_em(const FontFace& f) { return f.impl()->face->units_per_EM; }

std::vector<uint32_t> utf8CodePoints(std::string_view s) {
    std::vector<uint32_t> out;
    size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<uint8_t>(s[i]);
        // `n` is the number of continuation bytes, or -1 for a byte that cannot start a sequence.
        // For E2 82 AC it is 2, and `cp` grows from 0x2 to 0x82 to 0x20AC.
        int n = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        uint32_t cp = n == 0 ? b : n == 1 ? (b & 0x1Fu) : n == 2 ? (b & 0x0Fu) : (b & 0x07u);
        bool ok = n >= 0;
        for (int k = 1; ok && k <= n; ++k) {
            if (i + static_cast<size_t>(k) >= s.size()) {
                ok = false;
                break;
            }
            auto c = static_cast<uint8_t>(s[i + k]);
            if ((c & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (c & 0x3Fu);
        }
        // Smallest code point allowed for each length, which refuses overlong forms: C0 80 decodes
        // to 0, below 0x80. Surrogates and values above 0x10FFFF are refused too.
        static constexpr uint32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
        if (ok && n > 0 && (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(0xFFFD);
            // Only one byte is skipped, so a valid character after a broken sequence survives: E2
            // 82 41 gives U+FFFD, U+FFFD, 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(n) + 1;
    }
    return out;
}

int32_t plat_font_get_glyph_index(const FontFace& f, std::string_view utf8) {
    std::vector<uint32_t> cps = utf8CodePoints(utf8);
    return cps.empty() ? 0 : static_cast<int32_t>(FT_Get_Char_Index(f.impl()->face, cps[0]));
}

std::vector<int32_t> plat_font_get_glyph_indices(const FontFace& f, std::string_view utf8) {
    std::vector<int32_t> out;
    // Characters the face does not map stay in the list as 0, so positions match the code points.
    for (uint32_t cp : utf8CodePoints(utf8)) out.push_back(static_cast<int32_t>(FT_Get_Char_Index(f.impl()->face, cp)));
    return out;
}

FontGlyphMetrics plat_font_get_glyph_metrics(const FontFace& f, int32_t glyph) {
    FT_Face face = f.impl()->face;
    // FT_LOAD_NO_SCALE ignores the current size and leaves the metrics in font units.
    if (glyph < 0 || FT_Load_Glyph(face, static_cast<FT_UInt>(glyph), FT_LOAD_NO_SCALE) != 0) return {};
    const FT_Glyph_Metrics& m = face->glyph->metrics;
    return {static_cast<double>(m.horiAdvance),  static_cast<double>(m.vertAdvance),
            static_cast<double>(m.height),       static_cast<double>(m.horiBearingX),
            static_cast<double>(m.horiBearingY), static_cast<double>(m.vertBearingX),
            static_cast<double>(m.vertBearingY)};
}

void plat_font_set_size(FontFace& f, int32_t size) {
    // A width of 0 means the same as the height.
    if (size >= 1) FT_Set_Pixel_Sizes(f.impl()->face, 0, static_cast<FT_UInt>(size));
}

std::vector<uint8_t> plat_font_render_glyph(FontFace& f, int32_t glyph) {
    std::vector<uint8_t> out;
    if (!appendRecord(f.impl()->face, glyph, out)) out.clear();
    return out;
}

std::vector<uint8_t> plat_font_render_glyphs(FontFace& f, std::span<const int32_t> glyphs) {
    // Reserves four bytes for the count, which is known only after the loop; if nothing renders,
    // the result is four zero bytes.
    std::vector<uint8_t> out(4, 0);
    int32_t count = 0;
    for (int32_t g : glyphs) {
        // A failed glyph is cut back to this mark, so records stay contiguous. Readers must match
        // them by the glyph number inside, not by position in the request.
        size_t mark = out.size();
        if (appendRecord(f.impl()->face, g, out)) ++count;
        else out.resize(mark);
    }
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(static_cast<uint32_t>(count) >> (8 * i));
    return out;
}

rt::Ref<rt::Anon> plat_font_outline_decompose(FontFace& f, int32_t size) {
    FT_Face face = f.impl()->face;
    // With both resolutions 0 FreeType assumes 72 dpi, so a `size` of 1280 means 20 pixels per em.
    FT_Set_Char_Size(face, size, size, 0, 0);
    auto result = rt::make<rt::Anon>();
    result->set("family_name", text(face->family_name));
    result->set("style_name", text(face->style_name));
    // These four fields stay in font units, while the glyph values below are scaled to `size`.
    result->set("em_size", rt::Dynamic(static_cast<int32_t>(face->units_per_EM)));
    result->set("ascend", rt::Dynamic(static_cast<int32_t>(face->ascender)));
    result->set("descend", rt::Dynamic(static_cast<int32_t>(face->descender)));
    result->set("height", rt::Dynamic(static_cast<int32_t>(face->height)));
    auto glyphs = rt::make<rt::Array>();
    const FT_Outline_Funcs funcs{&Decomposer::move, &Decomposer::line, &Decomposer::conic, &Decomposer::cubic, 0, 0};
    for (uint32_t cp : utf8CodePoints(kFontDefaultCharacters)) {
        // Embedded bitmaps have no outline to walk, and hinting would bend the shapes to the pixel
        // grid. A character missing from the face's character map loads glyph 0 instead of being
        // skipped.
        if (FT_Load_Char(face, cp, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0) continue;
        FT_GlyphSlot slot = face->glyph;
        if (slot->format != FT_GLYPH_FORMAT_OUTLINE) continue;
        Decomposer d;
        // A space has no contours but still succeeds, so it is listed with its advance and an
        // empty "points".
        if (FT_Outline_Decompose(&slot->outline, &funcs, &d) != 0) continue;
        FT_BBox box;
        // These limits cover control points as well, so they may lie outside the visible curve.
        FT_Outline_Get_CBox(&slot->outline, &box);
        auto g = rt::make<rt::Anon>();
        g->set("char_code", rt::Dynamic(static_cast<int32_t>(cp)));
        g->set("advance", rt::Dynamic(static_cast<double>(slot->advance.x)));
        g->set("min_x", rt::Dynamic(static_cast<double>(box.xMin)));
        g->set("max_x", rt::Dynamic(static_cast<double>(box.xMax)));
        g->set("min_y", rt::Dynamic(static_cast<double>(box.yMin)));
        g->set("max_y", rt::Dynamic(static_cast<double>(box.yMax)));
        auto points = rt::make<rt::Array>();
        for (double v : d.points) points->push(rt::Dynamic(v));
        g->set("points", rt::Dynamic(points));
        glyphs->push(rt::Dynamic(g));
    }
    result->set("glyphs", rt::Dynamic(glyphs));
    return result;
}

}  // namespace plat::_internal::backend::native
