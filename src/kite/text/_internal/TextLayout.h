#pragma once
// Shapes one run of text in one font at one pixel size into glyph positions, lazily: setters only mark
// the layout dirty, and reading the positions shapes again when it is.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kite/text/_internal/GlyphPosition.h"
#include "kite/text/_internal/TextDirection.h"
#include "plat/text/harfbuzz/HarfBuzz.h"
#include "runtime/Object.h"
#include "runtime/String.h"

namespace plat::text {
class Font;
}


namespace kite::text::_internal {

class TextLayout : public rt::Object {
public:
    double letterSpacing = 0;  // added to every real glyph's advance; changing it alone shapes nothing
    bool autoHint = false;     // read only when a new font is bound

    explicit TextLayout(const rt::String& text = {}, rt::Ref<plat::text::Font> font = {}, std::optional<int32_t> size = {},
                        std::optional<int32_t> direction = {}, const rt::String& script = {},
                        std::optional<rt::String> language = {});
    ~TextLayout() override;

    rt::String get_text() const;
    rt::String set_text(const rt::String& value);
    // The engine's run text, without a round trip through UTF-8.
    void setText(std::u16string_view value);
    void setTextNull();
    const std::u16string& text16() const { return text_; }
    bool textIsNull() const { return textNull_; }

    const rt::Ref<plat::text::Font>& get_font() const { return font_; }
    rt::Ref<plat::text::Font> set_font(const rt::Ref<plat::text::Font>& value);
    int32_t get_size() const { return size_; }
    int32_t set_size(int32_t value);
    int32_t get_direction() const { return direction_; }
    int32_t set_direction(int32_t value);
    rt::String get_script() const { return script_; }
    rt::String set_script(const rt::String& value);
    rt::String get_language() const { return language_; }
    rt::String set_language(const rt::String& value);

    // The current positions, shaping first when dirty. A new shaping makes a new list and never changes
    // one handed out.
    const rt::Ref<GlyphPositions>& get_positions();
    std::vector<int32_t> get_glyphs();

    static void registerClass();

private:
    void shape();

    std::u16string text_;
    bool textNull_ = false;
    rt::Ref<plat::text::Font> font_;
    int32_t size_ = 12;
    int32_t direction_ = TextDirection::LEFT_TO_RIGHT;
    rt::String script_;
    rt::String language_;
    rt::Ref<GlyphPositions> positions_;
    bool dirty_ = true;
    rt::Ref<plat::text::Font> boundFont_;  // the font the HarfBuzz font was made for
    rt::Ref<plat::text::harfbuzz::HBFont> hbFont_;
    rt::Ref<plat::text::harfbuzz::HBBuffer> hbBuffer_;
    std::vector<plat::text::harfbuzz::GlyphInfo> infos_;          // reused by every shaping
    std::vector<plat::text::harfbuzz::GlyphPosition> hbPositions_;
};

}  // namespace kite::text::_internal
