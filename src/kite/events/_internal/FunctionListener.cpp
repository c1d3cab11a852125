#include "kite/events/_internal/FunctionListener.h"

#include <algorithm>
#include <vector>

#include "kite/errors/TypeError.h"
#include "kite/events/Event.h"
#include "runtime/Function.h"

namespace kite::events::_internal {

namespace {

// The FunctionListeners that some dispatcher entry still holds (the others have expired). Lookups
// scan it: listeners added by name are few, and the scan is what sameFunction allows.
std::vector<rt::WeakRef<FunctionListener>>& living() {
    static std::vector<rt::WeakRef<FunctionListener>> table;
    return table;
}

FunctionListener* gAdding = nullptr;

}  // namespace

void FunctionListener::call(Event& event) {
    // The bound callback that calls this holds this object for the call, which may remove the listener.
    rt::Function* f = function.asFunction();
    rt::Dynamic arg(&event);
    f->call(rt::Args(&arg, 1));
}

rt::Ref<FunctionListener> FunctionListener::of(const rt::Dynamic& function, bool create) {
    if (function.isNull()) return nullptr;
    if (!function.asFunction()) {
        errors::throwNew<errors::TypeError>(rt::String(
            "Error #1034: Type Coercion failed: cannot convert " + function.toString().str() + " to Function."));
    }
    auto& table = living();
    std::erase_if(table, [](const rt::WeakRef<FunctionListener>& w) { return w.expired(); });
    for (const auto& w : table) {
        rt::Ref<FunctionListener> l = w.lock();
        if (l && rt::sameFunction(l->function, function)) return l;
    }
    if (!create) return nullptr;
    auto l = rt::make<FunctionListener>(function);
    l->callback = rt::bind(l.get(), &FunctionListener::call);
    table.emplace_back(l);
    return l;
}

rt::Ref<FunctionListener> FunctionListener::adding(const EventListener& cb) {
    if (!gAdding || !(gAdding->callback == cb)) return nullptr;
    return rt::Ref<FunctionListener>(gAdding);
}

FunctionListener::AddScope::AddScope(FunctionListener* listener) : previous(gAdding) { gAdding = listener; }
FunctionListener::AddScope::~AddScope() { gAdding = previous; }

void FunctionListener::reset_() {
    // The table only refers to listeners that dispatchers still hold: those stay, so a dispatcher
    // that outlives the reset still meets its functions. The add marker is restored by its scope.
    std::erase_if(living(), [](const rt::WeakRef<FunctionListener>& w) { return w.expired(); });
}

}  // namespace kite::events::_internal
