#pragma once
// By-name views of the records' typed lists: each read builds a fresh array, so writing into it changes
// nothing in the record.
#include <optional>
#include <vector>

#include "animation/AnimationShapeCommand.h"
#include "animation/_internal/ShapeCommandList.h"
#include "animation/core/FilterType.h"
#include "runtime/Anon.h"
#include "runtime/Array.h"
#include "runtime/Convert.h"
#include "runtime/Registry.h"

namespace animation::_internal {

template <class T>
rt::Dynamic arrayOf(const std::vector<T>& items) {
    auto out = rt::make<rt::Array>();
    out->items.reserve(items.size());
    for (const T& item : items) out->push(rt::toDynamic(item));
    return rt::Dynamic(out);
}
template <class T>
rt::Dynamic arrayOf(const std::optional<std::vector<T>>& items) {
    return items ? arrayOf(*items) : rt::Dynamic();
}

// A value of an enumeration whose constructors carry parameters: {kind: the constructor as a value of
// the registered enumeration, params: its parameters by position}.
inline rt::Dynamic taggedOf(std::string_view enumeration, int32_t kind, std::vector<rt::Dynamic> params) {
    auto out = rt::make<rt::Anon>();
    out->set(rt::String("kind"), rt::Dynamic(rt::EnumValue{rt::Registry::findEnum(enumeration), kind}));
    auto list = rt::make<rt::Array>();
    list->items = std::move(params);
    out->set(rt::String("params"), rt::Dynamic(list));
    return rt::Dynamic(out);
}
inline rt::Dynamic commandOf(ShapeCommandView c) {
    return taggedOf("animation.AnimationShapeCommand", c.kind, c.paramValues());
}
inline rt::Dynamic commandsOf(const std::optional<ShapeCommands>& commands) {
    if (!commands) return rt::Dynamic();
    auto out = rt::make<rt::Array>();
    for (const AnimationShapeCommand& c : *commands) out->push(commandOf(c));
    return rt::Dynamic(out);
}
// Read in whichever form the list holds, without making its records.
inline rt::Dynamic commandsOf(const ShapeCommandList& commands) {
    if (!commands) return rt::Dynamic();
    auto out = rt::make<rt::Array>();
    commands.forEach([&](ShapeCommandView c) { out->push(commandOf(c)); });
    return rt::Dynamic(out);
}
inline rt::Dynamic filtersOf(const std::optional<std::vector<core::FilterType>>& filters) {
    if (!filters) return rt::Dynamic();
    auto out = rt::make<rt::Array>();
    for (const core::FilterType& f : *filters) out->push(taggedOf("animation.core.FilterType", f.kind, f.params));
    return rt::Dynamic(out);
}

}  // namespace animation::_internal
