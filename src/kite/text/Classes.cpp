/*
 * Runs the registration step of the text package in one call, handing over to the static
 * registerClass of one class after another. The enumerations shown register their constants and
 * string conversions this way, and Font and TextField register their members together with a hook
 * that empties their static state on a reset. Nothing is returned or checked here, so a class left
 * out of the list simply goes unregistered by this call.
 */
#include "kite/text/Classes.h"

#include "kite/text/AntiAliasType.h"
#include "kite/text/Font.h"
#include "kite/text/FontStyle.h"
#include "kite/text/FontType.h"
#include "kite/text/GridFitType.h"
#include "kite/text/TextFieldAutoSize.h"
#include "kite/text/TextFieldType.h"
#include "kite/text/StaticText.h"
#include "kite/text/TextField.h"
#include "kite/text/TextFormat.h"
#include "kite/text/TextFormatAlign.h"
#include "kite/text/TextLineMetrics.h"
#include "kite/text/_internal/CacheMeasurement.h"
#include "kite/text/_internal/DefaultFontSet.h"
#include "kite/text/_internal/GlyphPosition.h"
#include "kite/text/_internal/ShapeCache.h"
#include "kite/text/_internal/TextDirection.h"
#include "kite/text/_internal/TextEngine.h"
#include "kite/text/_internal/TextFormatRange.h"
#include "kite/text/_internal/TextLayout.h"
#include "kite/text/_internal/TextLayoutGroup.h"
#include "kite/text/_internal/TextScript.h"

namespace kite::text {

// A new text class needs its header included above and a line here. Font and TextField add a reset
// hook on each run, so a second call would add those hooks again.
void registerClasses() {
    TextFormatAlign_Impl_::registerClass();
    FontStyle_Impl_::registerClass();
    FontType_Impl_::registerClass();
    GridFitType_Impl_::registerClass();
    TextFieldAutoSize_Impl_::registerClass();
    TextFieldType_Impl_::registerClass();
    TextField::registerClass();
    StaticText::registerClass();
    AntiAliasType_Impl_::registerClass();
    TextFormat::registerClass();
    TextLineMetrics::registerClass();
    Font::registerClass();
    _internal::TextFormatRange::registerClass();
    _internal::GlyphPosition::registerClass();
    _internal::TextDirection::registerClass();
    _internal::TextScript::registerClass();
    _internal::TextLayout::registerClass();
    _internal::TextLayoutGroup::registerClass();
    _internal::CacheMeasurement::registerClass();
    _internal::ShapeCache::registerClass();
    _internal::DefaultFontSet::registerClass();
    _internal::TextEngine::registerClass();
}

}  // namespace kite::text
