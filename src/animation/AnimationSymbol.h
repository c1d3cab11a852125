#pragma once
// The base of every symbol of an exported library: its id and linked class name, and the three
// operations that build or bind display objects for it. This base builds nothing.
#include "runtime/Object.h"
#include "runtime/String.h"

namespace kite::display {
class DisplayObject;
}

namespace animation {

class AnimationLibrary;

class AnimationSymbol : public rt::Object {
public:
    rt::String className;
    int32_t id = 0;

    // A new display object for the symbol, or null.
    virtual rt::Ref<kite::display::DisplayObject> createObject_(AnimationLibrary* library);
    // Makes the next display object of the symbol's kind an instance of it.
    virtual void init_(AnimationLibrary* library);
    // Makes an existing display object an instance of the symbol.
    virtual void initObject_(AnimationLibrary* library, const rt::Ref<kite::display::DisplayObject>& instance);

    static void registerClass();
};

}  // namespace animation
