#pragma once
// The text model behind one text field: its text, format ranges, box and options; the layout of the
// text into groups (TextEngineLayout.cpp), per-line metrics, scroll limits and bounds; and the shared
// font lookup (TextEngineFonts.cpp). It never draws.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "kite/geom/Rectangle.h"
#include "kite/text/Font.h"
#include "kite/text/TextFieldAutoSize.h"
#include "kite/text/TextFieldType.h"
#include "kite/text/GridFitType.h"
#include "kite/text/TextFormat.h"
#include "kite/text/_internal/ShapeCache.h"
#include "kite/text/_internal/TextFormatRange.h"
#include "kite/text/_internal/TextLayout.h"
#include "kite/text/_internal/TextLayoutGroup.h"

namespace rt {
class Regex;
}

namespace kite::text {
class TextField;
}

namespace kite::text::_internal {

class DefaultFontSet;

class TextEngine : public rt::Object {
public:
    // The inner margin of a field on every side, in pixels.
    static constexpr int32_t GUTTER = 2;

    TextField* textField = nullptr;  // the owner, which outlives its engine
    std::u16string text;
    std::vector<rt::Ref<TextFormatRange>> textFormatRanges;
    std::vector<int32_t> lineBreaks;
    std::vector<rt::Ref<TextLayoutGroup>> layoutGroups;
    std::vector<double> lineAscents, lineDescents, lineLeadings, lineHeights, lineWidths;
    int32_t numLines = 1;
    double textWidth = 0;
    double textHeight = 0;
    double width = 100;
    double height = 100;
    geom::Rectangle bounds;
    geom::Rectangle textBounds;
    int32_t type = TextFieldType::DYNAMIC;
    int32_t autoSize = TextFieldAutoSize::NONE;
    bool wordWrap = false;
    bool multiline = false;
    bool border = false;
    bool background = false;
    bool embedFonts = false;
    bool selectable = true;
    int32_t backgroundColor = 0xFFFFFF;
    int32_t borderColor = 0;
    int32_t gridFitType = GridFitType::PIXEL;
    std::optional<int32_t> antiAliasType;
    double sharpness = 0;
    int32_t maxChars = 0;
    int32_t scrollH = 0;
    int32_t maxScrollH = 0;
    int32_t caretIndex = 0;
    rt::String restrict;
    rt::Ref<rt::Regex> restrictRegexp_;
    rt::Ref<ShapeCache> shapeCache_;
    rt::Ref<TextLayout> textLayout_;
    rt::Ref<rt::Object> cairoFont_;  // held for the cairo drawing
    rt::Ref<Font> font_;
    // Kept for the owner; the engine itself does not read them.
    rt::Ref<rt::Object> cursorTimer_;
    bool hasFocus_ = false;
    bool isKeyDown_ = false;
    double measuredHeight_ = 0;
    double measuredWidth_ = 0;
    int32_t selectionStart_ = 0;
    bool showCursor_ = false;
    rt::Ref<TextFormat> textFormat_;
    rt::Ref<rt::Object> texture_;
    bool useIntAdvances_ = false;

    explicit TextEngine(TextField* textField = nullptr);
    ~TextEngine() override;

    // Recomputes breaks, groups, line metrics, alignment and bounds after a change.
    void update();
    void getLineBreaks();
    // The first line break at or after the index; -1 when there is none.
    int32_t getLineBreakIndex(int32_t startIndex = 0) const;
    // The text of a line, from the break before it (included) up to its own break; the last line runs
    // from its break to the end. Null for an index outside the lines.
    rt::String getLine(int32_t index) const;
    void getLineMeasurements();
    void getBounds();
    void getLayoutGroups();
    void setTextAlignment();
    rt::String trimText(const rt::String& value) const;
    rt::String get_text() const { return rt::String::fromUtf16(text); }
    rt::String set_text(const rt::String& value);

    // Scrolling, lines counted from 1.
    int32_t get_scrollV() const;
    int32_t set_scrollV(int32_t value);
    int32_t get_maxScrollV() const;
    int32_t get_bottomScrollV() const;

    // The line height of a format in pixels: ascent + descent + leading, not rounded.
    static double getFormatHeight(const TextFormat& format);

    // Restriction of input: the restrict string, its compiled expression, and text without the
    // characters it refuses.
    rt::String set_restrict(const rt::String& value);
    static rt::Ref<rt::Regex> createRestrictRegexp(const rt::String& restrict);
    rt::String restrictText(const rt::String& value);

    // Font lookup, shared by every field.
    static std::unordered_map<rt::String, rt::Ref<DefaultFontSet>>* defaultFonts_;
    // A registered font of that name or path, else the font file at that path (then registered).
    static rt::Ref<Font> findFont(const rt::String& name);
    // The bold / italic variant of the format's family among registered fonts, else the family itself.
    static rt::Ref<Font> findFontVariant(const TextFormat& format);
    // A device font ("_sans", "_serif", "_typewriter") for the style; the twelve faces load at once.
    static rt::Ref<Font> getDefaultFont(const rt::String& name, bool bold, bool italic);
    // The font a format draws with; the serif device font when nothing else is found.
    static rt::Ref<Font> getFontInstance(const TextFormat& format);
    // A CSS font shorthand of the format, such as "italic normal bold 20px/23px serif".
    static rt::String getFont(const TextFormat& format);

    static void registerClass();

private:
    // Ascent and descent of a format at its size with the font, the fallback without metrics.
    friend struct LayoutPass;
    int32_t scrollV_ = 1;
    int32_t maxScrollV_ = 1;
    int32_t bottomScrollV_ = 1;
};

// Line ascent and descent of a format at its size: its own fractions when set, else the font's
// metrics, else size and size × 0.185.
void formatMetrics(const TextFormat& format, const Font* font, double& ascent, double& descent);

}  // namespace kite::text::_internal
