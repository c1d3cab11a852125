#pragma once
// The one-shot construction hooks of sprites and buttons, as symbols arm them.
#include "runtime/Function.h"

namespace animation::_internal {

// A hook that calls the symbol's construction step with the object under construction.
template <class Symbol, class Target>
rt::Ref<rt::Function> hookFor(Symbol* symbol, void (Symbol::*step)(const rt::Ref<Target>&)) {
    rt::Ref<Symbol> keep(symbol);
    return rt::make<rt::Function>([keep, step](rt::Args args) {
        rt::Ref<Target> target = args.size() > 0 ? args[0].template as<Target>() : nullptr;
        ((*keep).*step)(target);
        return rt::Dynamic();
    });
}

// Arms a hook for one scope; leaving the scope, by return or by throw, disarms it whether it was taken
// or not, so a build that made no sprite leaves nothing for the next one.
class ArmedHook {
public:
    ArmedHook(rt::Ref<rt::Function>& slot, rt::Ref<rt::Function> hook) : slot_(slot) { slot_ = std::move(hook); }
    ~ArmedHook() { slot_ = nullptr; }
    ArmedHook(const ArmedHook&) = delete;
    ArmedHook& operator=(const ArmedHook&) = delete;

private:
    rt::Ref<rt::Function>& slot_;
};

}  // namespace animation::_internal
