// Edit sequences on a text field: typed text with bad UTF-8, pastes, keys with modifiers, setTextFormat
// and replaceText at any indices, htmlText fragments, selections anywhere and redraws. After every step
// the format ranges must tile the text; a key must never leave half a surrogate pair in well-formed text
// or the caret between the two halves; nothing may read outside the text (the sanitizers watch that).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzInput.h"
#include "kite/Classes.h"
#include "kite/display/CairoRenderer.h"
#include "kite/display/_internal/CairoTextField.h"
#include "kite/text/TextField.h"
#include "kite/text/TextLineMetrics.h"
#include "kite/text/_internal/TextEngine.h"
#include "plat/Classes.h"
#include "plat/graphics/cairo/Cairo.h"
#include "plat/system/Clipboard.h"
#include "plat/utils/Log.h"
#include "runtime/Thrown.h"

namespace {

using kite::text::TextField;
using kite::text::TextFormat;

const char* const kEditFont = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

constexpr int32_t kKeys[] = {8, 127, 13, 0x40000058, 97, 99, 118, 120, 0x4000004A, 0x4000004D,
                             0x4000004F, 0x40000050, 0x40000051, 0x40000052, 0x4000004B, 32};
// Fragments are joined in any order, so tags may be left open, closed twice or wrongly nested. The
// numeric reference names a lone high surrogate, while the four-byte UTF-8 entry takes two UTF-16
// units.
constexpr const char* kHtml[] = {"<b>", "</b>", "<i>x</i>", "<font size=\"30\" color=\"#ff0000\">", "</font>",
                                 "<a href=\"event:x\">", "</a>", "<p align=\"center\">", "</p>", "<br>", "&amp;",
                                 "&#xD83D;", "\xF0\x9F\x98\x80", "ab", "\n", "<u>"};

// The fuzzer calls the entry point many times in one process; the static initializer makes
// registration happen on the first call alone.
void editSetUp() {
    static bool done = [] {
        plat::registerClasses();
        kite::registerClasses();
        plat::utils::Log::level = 0;
        return true;
    }();
    (void)done;
}

bool isHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Each high surrogate must be followed at once by a low one. The extra increment steps over that
// low half, so a low half met by the loop itself has no partner.
bool wellFormed(const std::u16string& s) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (isHigh(s[i])) {
            if (i + 1 >= s.size() || !isLow(s[i + 1])) return false;
            ++i;
        } else if (isLow(s[i])) {
            return false;
        }
    }
    return true;
}

// The index is a place between units, so 0 and the text's length are never inside a pair. With "a"
// followed by one pair, 2 is inside, while 1 and 3 are not.
bool insidePair(const std::u16string& s, int32_t index) {
    return index > 0 && index < static_cast<int32_t>(s.size()) && isHigh(s[static_cast<size_t>(index - 1)]) &&
           isLow(s[static_cast<size_t>(index)]);
}

// Ranges must run from 0 to the text length without gap or overlap, though an empty range is
// accepted. For length 5, [0,2] [2,5] passes and [0,2] [3,5] aborts.
void checkRanges(TextField& field) {
    const auto& ranges = field.textEngine_->textFormatRanges;
    if (ranges.empty() || ranges.front()->start != 0) std::abort();
    for (size_t i = 0; i < ranges.size(); ++i) {
        if (ranges[i]->start > ranges[i]->end || !ranges[i]->format) std::abort();
        if (i > 0 && ranges[i]->start != ranges[i - 1]->end) std::abort();
    }
    if (ranges.back()->end != field.get_length()) std::abort();
}

// One flag byte decides which fields are set; the others stay as the constructor leaves them. The
// colour repeats one byte in three channels, so 0x80 gives 0x808080.
rt::Ref<TextFormat> someFormat(fuzz::Input& in) {
    auto f = rt::make<TextFormat>();
    const uint8_t flags = in.byte();
    if (flags & 1) f->size = in.below(40);
    if (flags & 2) f->bold = true;
    if (flags & 4) f->underline = true;
    if (flags & 8) f->color = in.byte() * 0x10101;
    if (flags & 16) f->align = in.below(7);
    if (flags & 32) f->url = rt::String("event:y");
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    editSetUp();
    // Every choice below is drawn from this one reader, so adding or reordering a draw changes
    // what saved inputs replay.
    fuzz::Input in(data, size);
    auto field = rt::make<TextField>();
    field->set_defaultTextFormat(rt::make<TextFormat>(rt::String(kEditFont), 12, 0));
    field->set_type(1);  // INPUT
    field->set_multiline(in.flag());
    field->set_wordWrap(in.flag());
    // Widths run from 20 to 275 and heights from 10 to 73, small enough for text to wrap and
    // overflow.
    field->set_width(20 + in.byte());
    field->set_height(10 + in.below(64));
    auto renderer = rt::make<kite::display::CairoRenderer>();
    for (int step = 0; step < 64 && !in.empty(); ++step) {
        const int32_t length = field->get_length();
        // Reaches one place beyond either end: for length 5 the results run from -1 to 6. The
        // length is the one before this step's edit.
        auto index = [&] { return in.below(length + 3) - 1; };
        switch (in.below(9)) {
            case 0: field->window_onTextInput(rt::String(in.string(8))); break;
            case 1:
                // The clipboard must be filled before the key goes down, so that the handler finds
                // this text.
                plat::system::Clipboard::text_ = rt::String(in.string(12));
                field->window_onKeyDown(118, 0x0040);
                break;
            case 2: {
                const std::u16string before = field->textEngine_->text;
                // Other steps may leave lone surrogates or put the caret or selection end inside a
                // pair. The key is held to the pair rule only when the text and both places were
                // sound beforehand.
                const bool checkPairs = !field->get_displayAsPassword() && wellFormed(field->get_text().toUtf16()) &&
                                        !insidePair(field->get_text().toUtf16(), field->get_caretIndex()) &&
                                        !insidePair(field->get_text().toUtf16(), field->selectionIndex_);
                const uint8_t mods = in.byte();
                field->window_onKeyDown(in.pick(kKeys), (mods & 1 ? 0x0001 : 0) | (mods & 2 ? 0x0040 : 0));
                const std::u16string after = field->get_text().toUtf16();
                if (checkPairs && (!wellFormed(after) || insidePair(after, field->get_caretIndex()))) std::abort();
                (void)before;
                break;
            }
            case 3:
                // A refused index may throw; the field must still pass the range check after the
                // switch.
                try {
                    field->setTextFormat(someFormat(in), index(), index());
                } catch (const rt::Thrown&) {
                }
                break;
            case 4: {
                // Declarators are evaluated left to right, so the same bytes always give the same
                // two indices.
                const int32_t b = index(), c = index();
                field->replaceText(b, c, rt::String(in.string(6)));
                break;
            }
            case 5: {
                std::string html;
                for (int n = in.below(6); n > 0; --n) html += in.pick(kHtml);
                field->set_htmlText(rt::String(html));
                break;
            }
            case 6: field->setSelection(index(), index()); break;
            case 7:
                field->showCursor_ = in.flag();
                field->markRedraw_();
                field->getRenderTransform_();
                kite::display::_internal::CairoTextField::render(*field, *renderer, field->worldTransform_);
                break;
            case 8:
                try {
                    field->getTextFormat(index(), index());
                } catch (const rt::Thrown&) {
                }
                // The mode lasts into later steps, and the key step skips its pair check while it
                // is on.
                field->set_displayAsPassword(in.flag());
                break;
        }
        checkRanges(*field);
    }
    // Asks for the last line, also when no step ran and the field is still empty.
    field->getLineMetrics(field->get_numLines() - 1);
    return 0;
}
