#pragma once
// The four faces of one device font name; any of them may be missing (null).
#include "kite/text/Font.h"

namespace kite::text::_internal {

class DefaultFontSet : public rt::Object {
public:
    rt::Ref<Font> bold;
    rt::Ref<Font> boldItalic;
    rt::Ref<Font> italic;
    rt::Ref<Font> normal;

    DefaultFontSet(rt::Ref<Font> normal, rt::Ref<Font> bold, rt::Ref<Font> italic, rt::Ref<Font> boldItalic)
        : bold(std::move(bold)), boldItalic(std::move(boldItalic)), italic(std::move(italic)), normal(std::move(normal)) {}

    // Bold italic, else italic, else bold, as asked and present; else normal.
    rt::Ref<Font> getFont(bool wantBold, bool wantItalic) const;

    static void registerClass();
};

}  // namespace kite::text::_internal
