#pragma once
// Reads the JSON document of an exported animation library (as rt::Json gives it) into symbol records.
// Every value is read leniently: absent and null keys take their defaults, numbers truncate or widen as
// each field's reading says. Only the structure the records cannot do without is required: "symbols" at
// the top, "frames" in every sprite (inline button states too), "commands" in every shape, "rect" in
// every dynamic text, and frames and frame objects that are objects. A document without one of these
// throws "Invalid animation data: <item> in symbol <id>".
#include <optional>
#include <string_view>
#include <vector>

#include "animation/AnimationShapeCommand.h"
#include "animation/core/FilterType.h"
#include "kite/geom/Matrix.h"
#include "runtime/Array.h"

namespace animation {
class AnimationSymbol;
class AnimationBitmapSymbol;
class AnimationButtonSymbol;
class AnimationDynamicTextSymbol;
class AnimationFontSymbol;
class AnimationShapeSymbol;
class AnimationSpriteSymbol;
class AnimationStaticTextSymbol;
}  // namespace animation

namespace animation::reader {

// A document's top level and its symbols in order, each the record of one element of "symbols",
// chosen by its "type": null for a null element or a type outside 0 to 6.
struct Read {
    double frameRate = 0;
    int32_t root = 0;  // position in `symbols` of the root sprite
    std::vector<rt::Ref<AnimationSymbol>> symbols;
    std::vector<rt::Ref<AnimationBitmapSymbol>> bitmaps;  // the bitmap symbols among them, in order
};
// Reads the document's text: through simdjson's DOM when it holds the text, else the dynamic tree.
// Throws the JSON reader's error, naming `file`, for text that is not JSON.
Read read(std::string_view text, std::string_view file = {});
Read read(const rt::Dynamic& parsed);

// The record of one element of "symbols", chosen by its "type"; null for a null element or a type
// outside 0 to 6.
rt::Ref<AnimationSymbol> symbol(const rt::Dynamic& value);

rt::Ref<AnimationBitmapSymbol> bitmap(const rt::Dynamic& value);
rt::Ref<AnimationButtonSymbol> button(const rt::Dynamic& value);
rt::Ref<AnimationDynamicTextSymbol> dynamicText(const rt::Dynamic& value);
rt::Ref<AnimationFontSymbol> font(const rt::Dynamic& value);
rt::Ref<AnimationShapeSymbol> shape(const rt::Dynamic& value);
rt::Ref<AnimationSpriteSymbol> sprite(const rt::Dynamic& value);  // null for null
rt::Ref<AnimationStaticTextSymbol> staticText(const rt::Dynamic& value);

// Whole twips: truncated to an integer, then divided by 20.
double pixel(const rt::Dynamic& value);
// [a, b, c, d, tx, ty], translations in whole twips, missing elements 0; none for null.
std::optional<kite::geom::Matrix> matrix(const rt::Dynamic& value);
// A list of filter arrays; none for null.
std::optional<std::vector<core::FilterType>> filters(const rt::Dynamic& value);
// A flat command array.
ShapeCommands commands(const rt::Array& array);

}  // namespace animation::reader
