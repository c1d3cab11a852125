#pragma once
// By-name views of the records' typed lists: each read builds a fresh array, so writing into it changes
// nothing in the record.
#include <optional>
#include <vector>

#include "runtime/Array.h"
#include "runtime/Convert.h"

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

}  // namespace animation::_internal
