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
void registerCodes(std::string_view className, bool withInt) {
    rt::ClassBuilder<E> builder(className);
    for (size_t k = 0; k < std::size(E::constants_); ++k) builder.staticConstant(E::constants_[k], static_cast<int32_t>(k));
    builder.staticMethod("fromString", [](const rt::String& text) { return E::fromString(text); });
    builder.staticMethod("toString", [](const rt::Dynamic& value) {
        rt::String s = E::toString(value);
        return s.isNull() ? rt::Dynamic() : rt::Dynamic(s);
    });
    if (withInt) {
        builder.staticMethod("fromInt", [](int32_t value) { return value; });
        builder.staticMethod("toInt", [](int32_t value) { return value; });
    }
}

}  // namespace

void CapsStyle::registerClass() { registerCodes<CapsStyle>("kite.display.CapsStyle", true); }
void JointStyle::registerClass() { registerCodes<JointStyle>("kite.display.JointStyle", true); }
void LineScaleMode::registerClass() { registerCodes<LineScaleMode>("kite.display.LineScaleMode", true); }
void GradientType::registerClass() { registerCodes<GradientType>("kite.display.GradientType", true); }
void InterpolationMethod::registerClass() { registerCodes<InterpolationMethod>("kite.display.InterpolationMethod", true); }
void SpreadMethod::registerClass() { registerCodes<SpreadMethod>("kite.display.SpreadMethod", true); }
void TriangleCulling::registerClass() { registerCodes<TriangleCulling>("kite.display.TriangleCulling", false); }
void GraphicsPathWinding::registerClass() { registerCodes<GraphicsPathWinding>("kite.display.GraphicsPathWinding", false); }

}  // namespace kite::display
