/*
 * Loads a font face through the native FreeType layer and serves its metrics, glyph indices,
 * outlines and rendered glyph images. Loading from bytes or from a path ends in initializeSource_,
 * which copies the face's metrics into the object's fields and marks it initialized. The handle
 * src is null when nothing was loaded, and the glyph methods test it before they use the face. The
 * pixel size is state of the face, so rendering sets it first and then asks for the bitmaps. The
 * class is also registered for access by name, where metrics and image maps become plain objects.
 */
#include "plat/text/Font.h"

#include <map>

#include "plat/_internal/backend/native/FreeTypeFont.h"
#include "plat/graphics/_internal/PixelBytes.h"
#include "plat/app/Future.h"
#include "plat/app/Promise.h"
#include "plat/graphics/Image.h"
#include "plat/text/HTTPRequest_plat_text_Font.h"
#include "plat/utils/Assets.h"
#include "plat/utils/Bytes.h"
#include "runtime/Anon.h"
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Thrown.h"

namespace plat::text {

namespace native = plat::_internal::backend::native;

// A null name leaves the field alone, and a later load then fills it with the face's family name.
// A name given here is kept.
Font::Font(rt::String n) {
    if (!n.isNull()) name = n;
}

Font::~Font() = default;

void Font::constructed_() {
    // A font that has already been loaded or copied keeps its metrics; without this test the lines
    // below would set them back to zero.
    if (init_) return;
    ascender = descender = height = numGlyphs = 0;
    underlinePosition = underlineThickness = unitsPerEM = 0;
    // The asset ID takes precedence over the path. With neither, the metrics are zero and the font
    // stays uninitialized, so a later load can still fill it.
    if (!fontID_.isNull()) {
        // An asset the registry cannot give at once (another library's, or only asynchronously) loads nothing.
        if (utils::Assets::isLocal(fontID_, rt::String(), true)) fromBytes_(utils::Assets::getBytes(fontID_));
    } else if (!fontPath_.isNull()) {
        fromFile_(fontPath_);
    }
}

// Loads into a new font and hands it out only if the face opened, so a caller gets either a usable
// font or null.
rt::Ref<Font> Font::fromBytes(const rt::Ref<utils::Bytes>& bytes) {
    if (!bytes) return nullptr;
    auto font = rt::make<Font>();
    font->fromBytes_(bytes);
    return font->src ? font : nullptr;
}

rt::Ref<Font> Font::fromFile(const rt::String& path) {
    if (path.isNull()) return nullptr;
    auto font = rt::make<Font>();
    font->fromFile_(path);
    return font->src ? font : nullptr;
}

// The load is finished before this returns. Data that cannot be opened gives a future that
// completes with a null font, not a failed one, unlike loadFromFile.
rt::Ref<app::Future> Font::loadFromBytes(const rt::Ref<utils::Bytes>& bytes) {
    return app::Future::withValue(rt::Dynamic(fromBytes(bytes)));
}

rt::Ref<app::Future> Font::loadFromFile(const rt::String& path) {
    // The request's value is passed on only when it holds a font; otherwise the future fails, so
    // listeners for completion need not test for null.
    return rt::make<net::HTTPRequest_plat_text_Font>()->load(path)->then([](rt::Dynamic v) {
        return v.as<Font>() ? app::Future::withValue(v) : app::Future::withError(rt::String(""));
    });
}

rt::Ref<app::Future> Font::loadFromName(const rt::String& name) { return loadFromName_(name); }

rt::Ref<app::Future> Font::loadFromName_(const rt::String&) {
    auto promise = rt::make<app::Promise<rt::Dynamic>>();
    promise->error(rt::String(""));
    return promise->future;
}

// Both paths are cleared because the face no longer comes from a file. Null bytes drop the current
// face, yet the font still counts as initialized.
void Font::fromBytes_(const rt::Ref<utils::Bytes>& bytes) {
    fontPath_ = {};
    fontPathWithoutDirectory_ = {};
    src = bytes ? native::plat_font_load_bytes(bytes->span()) : nullptr;
    initializeSource_();
}

void Font::fromFile_(const rt::String& path) {
    fontPath_ = path;
    std::string_view p = path.view();
    size_t slash = p.find_last_of("/\\");
    // Both kinds of slash count as separators: "fonts/a/Sans.ttf" and "fonts\a\Sans.ttf" each give
    // "Sans.ttf". A path without one is used whole.
    fontPathWithoutDirectory_ = path.isNull() ? rt::String() : rt::String(slash == std::string_view::npos ? p : p.substr(slash + 1));
    src = path.isNull() ? nullptr : native::plat_font_load_file(std::string(p));
    initializeSource_();
}

// Must run after src is set. If the load failed, the metric fields keep their earlier values, so
// src and not a metric tells whether there is a face.
void Font::initializeSource_() {
    if (src) {
        // A name that is already set survives a load. When the face reports no family, the name
        // stays null.
        if (name.isNull()) {
            std::string family = native::plat_font_get_family_name(*src);
            if (!family.empty()) name = rt::String(family);
        }
        ascender = native::plat_font_get_ascender(*src);
        descender = native::plat_font_get_descender(*src);
        height = native::plat_font_get_height(*src);
        numGlyphs = native::plat_font_get_num_glyphs(*src);
        underlinePosition = native::plat_font_get_underline_position(*src);
        underlineThickness = native::plat_font_get_underline_thickness(*src);
        unitsPerEM = native::plat_font_get_units_per_em(*src);
    }
    // Set after a failed load too, so constructed_ does not try again.
    init_ = true;
}

// Takes over the other font's handle without loading again. Both then refer to the same face, and
// a size set through one holds for the other. The name is replaced as well, even by null. A null
// argument changes nothing.
void Font::copyFrom_(const Font* o) {
    if (!o) return;
    ascender = o->ascender;
    descender = o->descender;
    height = o->height;
    name = o->name;
    numGlyphs = o->numGlyphs;
    src = o->src;
    underlinePosition = o->underlinePosition;
    underlineThickness = o->underlineThickness;
    unitsPerEM = o->unitsPerEM;
    fontID_ = o->fontID_;
    fontPath_ = o->fontPath_;
    fontPathWithoutDirectory_ = o->fontPathWithoutDirectory_;
    init_ = true;
}

void Font::setSize_(int32_t size) {
    if (src) native::plat_font_set_size(*src, size);
}

// Without a face the answer is 0, the index that fonts reserve for the missing glyph.
Glyph Font::getGlyph(const rt::String& character) const {
    return src ? native::plat_font_get_glyph_index(*src, character.view()) : 0;
}

std::vector<Glyph> Font::getGlyphs(const rt::String& characters) const {
    if (!src) return {};
    // Null asks for the default character set, while an empty string asks for the glyphs of no
    // characters.
    return native::plat_font_get_glyph_indices(*src,
                                               characters.isNull() ? native::kFontDefaultCharacters : characters.view());
}

GlyphMetrics Font::getGlyphMetrics(Glyph glyph) const {
    GlyphMetrics m;
    if (!src) return m;
    native::FontGlyphMetrics r = native::plat_font_get_glyph_metrics(*src, glyph);
    m.advance = math::Vector2(r.horizontalAdvance, r.verticalAdvance);
    m.height = static_cast<int32_t>(r.height);  // design units: integral, well inside int32
    m.horizontalBearing = math::Vector2(r.horizontalBearingX, r.horizontalBearingY);
    m.verticalBearing = math::Vector2(r.verticalBearingX, r.verticalBearingY);
    return m;
}

rt::Ref<graphics::Image> Font::renderGlyph(Glyph glyph, int32_t fontSize) {
    if (!src) return nullptr;
    // The size has to be set before the glyph is rendered, since the face may still have the size
    // of an earlier call. It remains set afterwards.
    setSize_(fontSize);
    std::vector<uint8_t> record = native::plat_font_render_glyph(*src, glyph);
    std::optional<_internal::RenderedGlyph> r = _internal::readGlyphRecord(record);
    // No image comes back when the native record cannot be read as a rendered glyph.
    if (!r) return nullptr;
    // The pixels are moved, not copied; width and height are separate members and remain readable.
    // The buffer has 8 bits a pixel.
    auto buffer = rt::make<graphics::ImageBuffer>(plat::graphics::_internal::pixelArrayOf(std::move(r->pixels)),
                                                  r->width, r->height, 8);
    auto image = rt::make<graphics::Image>(buffer, 0, 0, r->width, r->height);
    // These place the bitmap relative to where the glyph is drawn. They are not offsets into the
    // buffer, which are zero here.
    image->x = r->x;
    image->y = r->y;
    return image;
}

std::optional<Font::GlyphImages> Font::renderGlyphs(const std::vector<Glyph>& glyphs, int32_t fontSize) {
    if (!src) return std::nullopt;
    // Used as a sorted set; the values are not read. Glyphs 7, 3, 7 become the list 3, 7, so a
    // repeated glyph is rendered once.
    std::map<Glyph, bool> distinct;
    for (Glyph g : glyphs) distinct[g] = true;
    std::vector<int32_t> list;
    for (const auto& [g, _] : distinct) list.push_back(g);
    native::plat_font_set_size(*src, fontSize);
    std::vector<uint8_t> record = native::plat_font_render_glyphs(*src, list);
    // Packs the bitmaps into one pixel area and notes where each glyph lies in it.
    std::optional<_internal::GlyphAtlas> atlas = _internal::packGlyphRecords(record);
    if (!atlas) return std::nullopt;
    auto buffer = rt::make<graphics::ImageBuffer>(plat::graphics::_internal::pixelArrayOf(std::move(atlas->pixels)),
                                                  atlas->width, atlas->height, 8);
    GlyphImages images;
    for (const auto& [g, p] : atlas->glyphs) {
        // The images share the one buffer, each covering its own rectangle, so writing to the
        // buffer through one image touches memory that the others use too. The offsets locate the
        // rectangle in the atlas, while x and y below place the glyph when drawn.
        auto image = rt::make<graphics::Image>(buffer, p.offsetX, p.offsetY, p.width, p.height);
        image->x = p.x;
        image->y = p.y;
        images.emplace(g, image);
    }
    return images;
}

rt::Ref<rt::Anon> Font::decompose() {
    // A missing face is thrown as a string value here, where the rendering methods return nothing.
    if (!src) rt::throwValue(rt::String("Uninitialized font handle."));
    return native::plat_font_outline_decompose(*src, 20480);
}

namespace {

// Builds the plain x and y object that callers by name receive; a vector that is not set becomes
// null.
rt::Dynamic vectorOrNull(const std::optional<math::Vector2>& v) {
    if (!v) return {};
    auto o = rt::make<rt::Anon>();
    o->set("x", rt::Dynamic(v->x));
    o->set("y", rt::Dynamic(v->y));
    return rt::Dynamic(o);
}

}  // namespace

void Font::registerClass() {
    // Registered names that begin with two underscores stand for the members with a trailing one:
    // "__fontPath" is fontPath_. Code that reaches fields by name depends on these strings, so
    // renaming a member must leave them as they are.
    rt::ClassBuilder<Font> b("plat.text.Font");
    b.constructor<rt::String>()
        .field("ascender", &Font::ascender)
        .field("descender", &Font::descender)
        .field("height", &Font::height)
        .field("name", &Font::name)
        .field("numGlyphs", &Font::numGlyphs)
        .field("src", &Font::src)
        .field("underlinePosition", &Font::underlinePosition)
        .field("underlineThickness", &Font::underlineThickness)
        .field("unitsPerEM", &Font::unitsPerEM)
        .field("__fontID", &Font::fontID_)
        .field("__fontPath", &Font::fontPath_)
        .field("__fontPathWithoutDirectory", &Font::fontPathWithoutDirectory_)
        .field("__init", &Font::init_);
    b.method("getGlyph", &Font::getGlyph, rt::onlyStrings)
        .method("getGlyphs", &Font::getGlyphs)
        .method("getGlyphMetrics", [](Font& f, Glyph glyph) {
            // The metrics record is copied field by field into a new object, so changing that
            // object does not affect the font.
            GlyphMetrics m = f.getGlyphMetrics(glyph);
            auto o = rt::make<rt::Anon>();
            o->set("advance", vectorOrNull(m.advance));
            o->set("height", rt::Dynamic(m.height));
            o->set("horizontalBearing", vectorOrNull(m.horizontalBearing));
            o->set("verticalBearing", vectorOrNull(m.verticalBearing));
            return o;
        })
        .method("decompose", &Font::decompose)
        .method("__setSize", &Font::setSize_)
        .method("__copyFrom", &Font::copyFrom_)
        .method("__fromFile", &Font::fromFile_)
        .method("__fromBytes", &Font::fromBytes_)
        .method("__initializeSource", &Font::initializeSource_)
        .method("__loadFromName", [](Font&, const rt::String& name) { return Font::loadFromName_(name); })
        .method("renderGlyph", &Font::renderGlyph)
        // By name the map's keys are the glyph indices as text, in ascending order.
        .method("renderGlyphs", [](Font& f, const std::vector<Glyph>& glyphs, int32_t fontSize) {
            std::optional<GlyphImages> images = f.renderGlyphs(glyphs, fontSize);
            // A font without a face, or records that cannot be packed, gives null and not an empty
            // map.
            if (!images) return rt::Dynamic();
            auto map = rt::make<rt::Anon>();
            for (const auto& [g, image] : *images) map->set(rt::String(std::to_string(g)), rt::Dynamic(image));
            return rt::Dynamic(map);
        })
        .staticMethod("loadFromBytes", &Font::loadFromBytes)
        .staticMethod("loadFromFile", &Font::loadFromFile)
        .staticMethod("loadFromName", &Font::loadFromName)
        .staticMethod("fromBytes", &Font::fromBytes)
        .staticMethod("fromFile", &Font::fromFile);
}

void GlyphMetrics::registerClass() {
    // Reflection sees the record through the font's getGlyphMetrics; the record has no factory of its own.
    rt::Registry::addClass("plat.text.GlyphMetrics", typeid(GlyphMetrics), nullptr);
}

}  // namespace plat::text
