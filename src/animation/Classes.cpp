/*
 * Makes the classes of the animation runtime known to the registry and ties the runtime's shared
 * state to the registry's reset. AnimationSymbol is registered before the symbol classes that
 * build on it, and AnimationLibrary comes last.
 */
#include "animation/Classes.h"

#include "animation/AnimationBitmapSymbol.h"
#include "animation/AnimationButtonSymbol.h"
#include "animation/AnimationDynamicTextSymbol.h"
#include "animation/AnimationFontSymbol.h"
#include "animation/AnimationFrame.h"
#include "animation/AnimationLibrary.h"
#include "animation/AnimationShapeSymbol.h"
#include "animation/AnimationSpriteSymbol.h"
#include "animation/AnimationStaticTextSymbol.h"
#include "animation/AnimationTimeline.h"
#include "animation/_internal/BuildPath.h"
#include "runtime/Registry.h"

namespace animation {

void registerClasses() {
    // The library and the build path both have state outside any single object, so a registry
    // reset has to clear them too. A new class with such state needs its reset added to this hook.
    rt::Registry::addResetHook([] {
        AnimationLibrary::reset_();
        _internal::BuildPath::reset_();
    });
    core::FilterType::registerClass();
    AnimationShapeCommand::registerClass();
    AnimationFrameObject::registerClass();
    AnimationFrame::registerClass();
    AnimationSymbol::registerClass();
    AnimationBitmapSymbol::registerClass();
    AnimationButtonSymbol::registerClass();
    AnimationDynamicTextSymbol::registerClass();
    AnimationFontSymbol::registerClass();
    AnimationShapeSymbol::registerClass();
    AnimationSpriteSymbol::registerClass();
    AnimationStaticTextSymbol::registerClass();
    _AnimationTimeline::FrameSymbolInstance::registerClass();
    AnimationTimeline::registerClass();
    AnimationLibrary::registerClass();
}

}  // namespace animation
