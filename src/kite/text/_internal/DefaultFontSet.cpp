/*
 * Picks the face nearest to the wanted weight and slant among those present.
 */
#include "kite/text/_internal/DefaultFontSet.h"

#include "runtime/ClassBuilder.h"

namespace kite::text::_internal {

rt::Ref<Font> DefaultFontSet::getFont(bool wantBold, bool wantItalic) const {
    if (wantBold && wantItalic && boldItalic) return boldItalic;
    if (wantItalic && italic) return italic;
    if (wantBold && bold) return bold;
    // Also reached when a wanted face is missing; normal may itself be null, so the result can be
    // null.
    return normal;
}

void DefaultFontSet::registerClass() {
    // The registered name has a _TextEngine part that the C++ namespace lacks.
    rt::ClassBuilder<DefaultFontSet>("kite.text._internal._TextEngine.DefaultFontSet")
        .constructor<rt::Ref<Font>, rt::Ref<Font>, rt::Ref<Font>, rt::Ref<Font>>()
        .field("bold", &DefaultFontSet::bold)
        .field("boldItalic", &DefaultFontSet::boldItalic)
        .field("italic", &DefaultFontSet::italic)
        .field("normal", &DefaultFontSet::normal)
        .method("getFont", &DefaultFontSet::getFont);
}

}  // namespace kite::text::_internal
