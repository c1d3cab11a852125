/*
 * Turns a string, font, size, direction, script and language into glyph entries through HarfBuzz.
 * The setters compare before they store and raise dirty_ on a change; get_positions() clears the
 * flag and runs shape(), and get_glyphs() goes through it too. The HarfBuzz font is kept until
 * another font is set, and the buffer and result vectors are reused from one shaping to the next.
 */
#include "kite/text/_internal/TextLayout.h"

#include <algorithm>

#include "kite/text/_internal/TextScript.h"
#include "plat/text/Font.h"
#include "plat/text/harfbuzz/HarfBuzz.h"
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"

namespace kite::text::_internal {

namespace {
// The HarfBuzz level that does not group cluster values; shape() reads the clusters as indices
// into the text.
constexpr int32_t kClusterLevelCharacters = 2;
}

TextLayout::TextLayout(const rt::String& text, rt::Ref<plat::text::Font> font, std::optional<int32_t> size,
                       std::optional<int32_t> direction, const rt::String& script, std::optional<rt::String> language)
    : font_(std::move(font)),
      size_(size.value_or(12)),
      direction_(direction.value_or(TextDirection::LEFT_TO_RIGHT)),
      script_(script.isNull() ? rt::String(TextScript::COMMON) : script),
      language_(language && !language->isNull() ? *language : rt::String("en")),
      positions_(rt::make<GlyphPositions>()) {
    // Null text leaves the layout empty but not null: textNull_ stays false, so get_text() returns
    // an empty string.
    if (!text.isNull()) text_ = text.toUtf16();
}

// Defined here, where Font is a complete type; the header only forward-declares it.
TextLayout::~TextLayout() = default;

rt::String TextLayout::get_text() const { return textNull_ ? rt::String() : rt::String::fromUtf16(text_); }

rt::String TextLayout::set_text(const rt::String& value) {
    if (value.isNull()) setTextNull();
    else setText(value.toUtf16());
    return value;
}

void TextLayout::setText(std::u16string_view value) {
    // Null and empty are different states, so going from null to empty text counts as a change
    // although text_ is equal.
    if (textNull_ || value != text_) dirty_ = true;
    textNull_ = false;
    text_.assign(value);
}

void TextLayout::setTextNull() {
    if (!textNull_) dirty_ = true;
    textNull_ = true;
    text_.clear();
}

rt::Ref<plat::text::Font> TextLayout::set_font(const rt::Ref<plat::text::Font>& value) {
    if (value != font_) dirty_ = true;
    font_ = value;
    return value;
}

int32_t TextLayout::set_size(int32_t value) {
    if (value != size_) dirty_ = true;
    return size_ = value;
}

int32_t TextLayout::set_direction(int32_t value) {
    if (value != direction_) dirty_ = true;
    return direction_ = value;
}

rt::String TextLayout::set_script(const rt::String& value) {
    if (value != script_) dirty_ = true;
    script_ = value;
    return value;
}

rt::String TextLayout::set_language(const rt::String& value) {
    if (value != language_) dirty_ = true;
    language_ = value;
    return value;
}

const rt::Ref<GlyphPositions>& TextLayout::get_positions() {
    if (dirty_) {
        // The flag is cleared even when shape() returns early, so an empty result is kept until a
        // setter sees a change.
        dirty_ = false;
        shape();
    }
    return positions_;
}

std::vector<int32_t> TextLayout::get_glyphs() {
    // Filler entries are copied too, which keeps each index here equal to the index in positions.
    std::vector<int32_t> out;
    for (const GlyphPosition& p : get_positions()->items) out.push_back(p.glyph);
    return out;
}

void TextLayout::shape() {
    using namespace plat::text::harfbuzz;
    // Replaced before the early returns, so null text, empty text or a missing font gives no
    // entries instead of the previous run's.
    positions_ = rt::make<GlyphPositions>();
    if (textNull_ || text_.empty() || !font_ || !font_->src) return;
    // The size must be on the font before the HarfBuzz font is created or synced below.
    font_->setSize_(size_);
    if (font_ != boundFont_) {
        boundFont_ = font_;
        hbFont_ = HBFont::createReferenced(*font_);
        if (hbFont_ && autoHint) hbFont_->setLoadFlags(0);
    }
    if (!hbFont_) return;
    // Other users of the face (cairo, glyph rendering) may have resized it since HarfBuzz last looked.
    hbFont_->syncSize();
    if (hbBuffer_) hbBuffer_->reset();
    else hbBuffer_ = rt::make<HBBuffer>();
    hbBuffer_->setDirection(TextDirection::toHBDirection(direction_));
    hbBuffer_->setScript(TextScript::toHBScript(script_));
    hbBuffer_->setLanguage(language_);
    hbBuffer_->setClusterLevel(kClusterLevelCharacters);
    hbBuffer_->addUTF16(text_, 0, -1);
    hbBuffer_->shape(*hbFont_);
    hbBuffer_->glyphInfos(infos_);
    hbBuffer_->glyphPositions(hbPositions_);
    const auto& infos = infos_;
    const auto& hbPositions = hbPositions_;
    size_t n = std::min(infos.size(), hbPositions.size());
    if (n < 1) return;
    std::vector<GlyphPosition>& out = positions_->items;
    out.reserve(text_.size());
    // Starting at -1 lets a first cluster of 2 put fillers at entries 0 and 1.
    int64_t lastCluster = -1;
    for (size_t i = 0; i < n; ++i) {
        int64_t cluster = infos[i].cluster;
        // Units merged into an earlier cluster get empty entries, so later glyphs stay at their
        // text index: clusters 0, 2, 3 give glyph, empty, glyph, glyph. Repeated or falling
        // clusters add no filler, and none follows the last glyph.
        for (int64_t k = lastCluster + 1; k < cluster; ++k) out.emplace_back();
        const auto& p = hbPositions[i];
        // HarfBuzz values are divided by 64: an advance of 640 with a letterSpacing of 2 is stored
        // as 12.0. Offsets get no spacing.
        out.emplace_back(static_cast<int32_t>(infos[i].codepoint),
                         plat::math::Vector2(p.xAdvance / 64.0 + letterSpacing, p.yAdvance / 64.0),
                         plat::math::Vector2(p.xOffset / 64.0, p.yOffset / 64.0));
        lastCluster = cluster;
    }
}

void TextLayout::registerClass() {
    rt::ClassBuilder<TextLayout>("kite.text._internal.TextLayout")
        .constructor<rt::String, rt::Ref<plat::text::Font>, std::optional<int32_t>, std::optional<int32_t>, rt::String,
                     std::optional<rt::String>>()
        .field("letterSpacing", &TextLayout::letterSpacing)
        .field("autoHint", &TextLayout::autoHint)
        .property("text", &TextLayout::get_text, &TextLayout::set_text, rt::accessors, rt::listed)
        .property("font", &TextLayout::get_font, &TextLayout::set_font, rt::accessors, rt::listed)
        .property("size", &TextLayout::get_size, &TextLayout::set_size, rt::accessors, rt::listed)
        .property("direction", &TextLayout::get_direction, &TextLayout::set_direction, rt::accessors, rt::listed)
        .property("script", &TextLayout::get_script, &TextLayout::set_script, rt::accessors, rt::listed)
        .property("language", &TextLayout::get_language, &TextLayout::set_language, rt::accessors, rt::listed)
        .property("positions", &TextLayout::get_positions, rt::accessors, rt::listed)
        .property("glyphs", &TextLayout::get_glyphs, rt::accessors, rt::listed);
}

}  // namespace kite::text::_internal
