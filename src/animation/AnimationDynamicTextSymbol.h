#pragma once
// A text box that the text engine lays out at run time: each build makes a TextField with the box, the
// flags and a default format taken from the symbol.
#include "animation/AnimationSymbol.h"
#include "runtime/Dynamic.h"

namespace animation {

class AnimationDynamicTextSymbol : public AnimationSymbol {
public:
    rt::String align;
    bool border = false;
    rt::Dynamic color;  // raw
    int32_t fontHeight = 0;
    int32_t fontID = 0;
    rt::String fontName;
    double height = 0;
    bool html = false;
    rt::Dynamic indent;  // raw, twips
    bool input = false;
    rt::Dynamic leading;
    rt::Dynamic leftMargin;
    bool multiline = false;
    bool password = false;
    rt::Dynamic rightMargin;
    bool selectable = false;
    rt::String text;
    double width = 0;
    bool wordWrap = false;
    double x = 0;
    double y = 0;

    rt::Ref<kite::display::DisplayObject> createObject_(AnimationLibrary* library) override;

    static void registerClass();
};

}  // namespace animation
