#pragma once
// What dynamic objects ask of a display container: its children by index and by name, and their names.
// The display list's container implements it; member reads by name fall back to a child of that name,
// and a container's names include its children's.
#include <cstdint>

#include "runtime/String.h"
#include "runtime/Object.h"

namespace kite::utils::_internal {

class ChildContainer {
public:
    virtual ~ChildContainer() = default;
    // The number of children (0 or more).
    virtual int32_t numChildren_() const = 0;
    // The child at the index; null when the index is negative or not below numChildren_.
    virtual rt::Ref<rt::Object> childAt_(int32_t index) const = 0;
    // The first child, in child-list order, whose name equals `name`; null when none does.
    virtual rt::Ref<rt::Object> childByName_(const rt::String& name) const = 0;
    // The name of the child at the index (may be null).
    virtual rt::String childName_(int32_t index) const = 0;
};

}  // namespace kite::utils::_internal
