#pragma once
// Registers static functions by name on a class table that has no builder at hand (include only in .cpp
// files).
#include "runtime/ClassBuilder.h"

namespace kite::utils::_internal {

template <class R, class... P>
void addStatic(rt::ClassInfo& info, std::string_view name, R (*fn)(P...)) {
    rt::addStaticFunction(info, name, [fn](rt::Args a) { return rt::detail::call<rt::IntRule::Saturate, P...>(fn, a, rt::Defaults<>{}); });
}

}  // namespace kite::utils::_internal
