/*
 * Publishes the line, fill and path enumerations by name through one shared template. Each
 * registerClass here only supplies its type and class name; registerCodes reads the constant names
 * from the type's own table and adds the string conversions.
 */
#include "kite/display/_internal/CodeNames.h"

#include "kite/display/CapsStyle.h"
#include "kite/display/JointStyle.h"
#include "kite/display/LineScaleMode.h"
#include "kite/display/GradientType.h"
#include "kite/display/InterpolationMethod.h"
#include "kite/display/SpreadMethod.h"
#include "kite/display/TriangleCulling.h"
#include "kite/display/GraphicsPathWinding.h"

#include "runtime/ClassBuilder.h"

namespace kite::display {

namespace {

// Constants by name, fromString and toString; fromInt and toInt where the enumeration has them.
template <class E>
void registerCodes(std::string_view className) {
    rt::ClassBuilder<E> builder(className);
    // The position in constants_ becomes the published value, so the table must stay in code
    // order: in JointStyle, "ROUND" sits at index 2 and is published as 2, matching
    // JointStyle::ROUND. Reordering the table alone would make scripts and native code disagree.
    for (size_t k = 0; k < std::size(E::constants_); ++k) builder.staticConstant(E::constants_[k], static_cast<int32_t>(k));
    builder.staticMethod("fromString", &E::fromString).staticMethod("toString", &E::toString);
    // Decided at compile time, so an enumeration without that base need not have fromInt or toInt.
    if constexpr (std::is_base_of_v<_internal::IntCodeEnumeration<E>, E>)
        builder.staticMethod("fromInt", &E::fromInt).staticMethod("toInt", &E::toInt);
}

}  // namespace

void CapsStyle::registerClass() { registerCodes<CapsStyle>("kite.display.CapsStyle"); }
void JointStyle::registerClass() { registerCodes<JointStyle>("kite.display.JointStyle"); }
void LineScaleMode::registerClass() { registerCodes<LineScaleMode>("kite.display.LineScaleMode"); }
void GradientType::registerClass() { registerCodes<GradientType>("kite.display.GradientType"); }
void InterpolationMethod::registerClass() { registerCodes<InterpolationMethod>("kite.display.InterpolationMethod"); }
void SpreadMethod::registerClass() { registerCodes<SpreadMethod>("kite.display.SpreadMethod"); }
void TriangleCulling::registerClass() { registerCodes<TriangleCulling>("kite.display.TriangleCulling"); }
void GraphicsPathWinding::registerClass() { registerCodes<GraphicsPathWinding>("kite.display.GraphicsPathWinding"); }

}  // namespace kite::display
