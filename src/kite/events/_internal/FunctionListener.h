#pragma once
// A function value registered as a listener by name. A listener's identity is its callback, and two
// function values are the same listener when they are the same function (rt::sameFunction: one value,
// or one method taken twice from one object). So every such value maps to one living FunctionListener,
// whose callback is bound to it: adding and removing by name then meet in the callback's identity,
// also across the dispatchers' overridable add and remove. The dispatcher entry that holds the callback
// keeps its FunctionListener alive; once no entry holds it, it goes.
#include "kite/events/IEventDispatcher.h"
#include "runtime/Dynamic.h"

namespace kite::events::_internal {

class FunctionListener : public rt::Object {
public:
    explicit FunctionListener(rt::Dynamic function) : function(std::move(function)) {}

    rt::Dynamic function;   // an rt::Function (a bound method's body holds its object weakly)
    EventListener callback;  // bound to this object, set by of()

    // Calls the function with the event.
    void call(Event& event);

    // The living FunctionListener of a function that is the same as `function`, else, when `create`
    // is set, a new one; null otherwise. A value that is neither null nor a function throws TypeError.
    static rt::Ref<FunctionListener> of(const rt::Dynamic& function, bool create);
    // The FunctionListener whose callback a by-name add is passing down right now, when it is `cb`:
    // the dispatcher entry made for that callback holds it.
    static rt::Ref<FunctionListener> adding(const EventListener& cb);

    // Marks `listener` as the one being added until the scope ends.
    struct AddScope {
        explicit AddScope(FunctionListener* listener);
        ~AddScope();
        AddScope(const AddScope&) = delete;
        AddScope& operator=(const AddScope&) = delete;
        FunctionListener* previous;
    };

    // Forgets the FunctionListeners that are gone; those some dispatcher entry still holds remain.
    static void reset_();
};

}  // namespace kite::events::_internal
