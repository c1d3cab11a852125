#pragma once
// A thin binding of the back end's HarfBuzz shaping: a HarfBuzz font over a platform font's face, a
// shaping buffer, and the shaped glyphs as plain records (26.6 fixed-point positions).
#include <cstdint>
#include <string_view>
#include <vector>

#include "runtime/Object.h"
#include "runtime/String.h"

namespace plat::_internal::backend::native {
class HbFont;
class HbBuffer;
}  // namespace plat::_internal::backend::native

namespace plat::text {
class Font;
}

namespace plat::text::harfbuzz {

struct GlyphInfo {
    uint32_t codepoint = 0;  // the glyph index after shaping
    uint32_t mask = 0;
    uint32_t cluster = 0;
};

struct GlyphPosition {
    int32_t xAdvance = 0;
    int32_t yAdvance = 0;
    int32_t xOffset = 0;
    int32_t yOffset = 0;
};

class HBFont final : public rt::Object {
public:
    // A HarfBuzz font over the font's face at its current pixel size; null without a face.
    static rt::Ref<HBFont> createReferenced(Font& font);
    explicit HBFont(rt::Ref<plat::_internal::backend::native::HbFont> handle);
    ~HBFont() override;
    void setLoadFlags(int32_t flags);
    // Tells HarfBuzz the face's current pixel size when it changed since HarfBuzz last read it.
    void syncSize();

private:
    friend class HBBuffer;
    rt::Ref<plat::_internal::backend::native::HbFont> handle_;
};

class HBBuffer final : public rt::Object {
public:
    HBBuffer();
    ~HBBuffer() override;
    void reset();
    void setDirection(int32_t direction);
    void setScript(uint32_t tag);
    // Null takes HarfBuzz's default language.
    void setLanguage(const rt::String& language);
    void setClusterLevel(int32_t level);
    void addUTF16(std::u16string_view text, uint32_t itemOffset = 0, int32_t itemLength = -1);
    void shape(HBFont& font);
    // The shaped glyphs, written over `out`.
    void glyphInfos(std::vector<GlyphInfo>& out) const;
    void glyphPositions(std::vector<GlyphPosition>& out) const;

private:
    rt::Ref<plat::_internal::backend::native::HbBuffer> handle_;
};

}  // namespace plat::text::harfbuzz
