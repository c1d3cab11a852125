#pragma once
// One font face loaded from bytes or a file through the native back end: its family name and global
// metrics (design units), glyph lookup, glyph metrics, glyph rendering into 8-bit bitmaps and atlases,
// and the outline decomposition. The face (`src`) is a counted handle shared by fonts that copy one
// another; faces and fonts belong to the main thread.
//
// A rendered glyph is an 8-bit Image; a rendered set maps each glyph to an Image, all windows of one
// shared atlas buffer. Files load asynchronously through the font request; a font whose derived class
// names an asset id takes that asset's bytes from the asset registry.
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "plat/graphics/Image.h"
#include "plat/text/Glyph.h"
#include "plat/text/GlyphMetrics.h"
#include "plat/text/_internal/GlyphRecords.h"
#include "runtime/Object.h"
#include "runtime/String.h"

namespace plat::_internal::backend::native {
class FontFace;
}

namespace rt {
class Anon;
}

namespace plat::utils {
class Bytes;
}

namespace plat::app {
class Future;
}

namespace plat::text {

class Font : public rt::Object {
public:
    using Face = plat::_internal::backend::native::FontFace;
    // Glyph index to its image in the shared atlas.
    using GlyphImages = std::map<Glyph, rt::Ref<graphics::Image>>;

    int32_t ascender = 0;
    int32_t descender = 0;
    int32_t height = 0;
    rt::String name;
    int32_t numGlyphs = 0;
    rt::Ref<Face> src;
    int32_t underlinePosition = 0;
    int32_t underlineThickness = 0;
    int32_t unitsPerEM = 0;
    rt::String fontID_;
    rt::String fontPath_;
    rt::String fontPathWithoutDirectory_;
    bool init_ = false;

    explicit Font(rt::String name = {});
    ~Font() override;
    // Loads what a derived constructor named in fontID_ (the bytes of a local asset of the registry) or
    // fontPath_, unless it already loaded a face.
    void constructed_() override;

    // Null for null bytes without calling the back end, and when no face loads.
    static rt::Ref<Font> fromBytes(const rt::Ref<utils::Bytes>& bytes);
    // Null for a null path without calling the back end, and when no face loads.
    static rt::Ref<Font> fromFile(const rt::String& path);

    // A future already completed with fromBytes, null included.
    static rt::Ref<app::Future> loadFromBytes(const rt::Ref<utils::Bytes>& bytes);
    // Reads the file through the font request; a null result (no loadable face) fails with "", a file
    // that cannot be read with the request's error.
    static rt::Ref<app::Future> loadFromFile(const rt::String& path);
    // System fonts by name belong to the text subsystem: always a future failed with "".
    static rt::Ref<app::Future> loadFromName(const rt::String& name);
    static rt::Ref<app::Future> loadFromName_(const rt::String& name);

    // Null bytes load no face.
    void fromBytes_(const rt::Ref<utils::Bytes>& bytes);
    void fromFile_(const rt::String& path);
    void initializeSource_();
    // Shares the other font's face; nothing happens for null.
    void copyFrom_(const Font* other);
    void setSize_(int32_t size);

    // The glyph of the first character; 0 for an empty text or a font without a face.
    Glyph getGlyph(const rt::String& character) const;
    // A null text asks for the 94 default characters.
    std::vector<Glyph> getGlyphs(const rt::String& characters = {}) const;
    // Null vectors and height 0 for a font without a face.
    GlyphMetrics getGlyphMetrics(Glyph glyph) const;
    // An image of one byte per pixel (bitsPerPixel 8) over its own buffer, x and y the bitmap's left and
    // top bearing; null when nothing renders or there is no face.
    rt::Ref<graphics::Image> renderGlyph(Glyph glyph, int32_t fontSize);
    // Each distinct glyph once, an 8-bit image windowing one shared atlas buffer at its place; null when
    // nothing renders or there is no face.
    std::optional<GlyphImages> renderGlyphs(const std::vector<Glyph>& glyphs, int32_t fontSize);
    // Throws "Uninitialized font handle." without a face.
    rt::Ref<rt::Anon> decompose();

    static void registerClass();
};

}  // namespace plat::text
