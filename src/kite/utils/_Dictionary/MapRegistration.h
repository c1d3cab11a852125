#pragma once
// The reflection table of a map class; included only by the maps' .cpp files.
#include "kite/utils/IMap.h"
#include "runtime/ClassBuilder.h"

namespace kite::utils::_Dictionary::detail {

template <class M>
void registerMap(std::string_view name) {
    rt::ClassBuilder<M, IMap> b(name);
    b.template constructor<>().method("clear", &M::clear);
    b.method("copy", &M::copy);
    b.method("toString", &M::toString);
}

}  // namespace kite::utils::_Dictionary::detail
