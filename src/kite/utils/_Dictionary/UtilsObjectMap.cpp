/*
 * Copies the wrapped table entry by entry into a new map that owns a separate ObjectMap, and
 * registers the class for reflection by name.
 */
#include "kite/utils/_Dictionary/UtilsObjectMap.h"

#include "kite/utils/_Dictionary/MapRegistration.h"

namespace kite::utils::_Dictionary {

rt::Ref<UtilsObjectMap> UtilsObjectMap::copy() const {
    rt::Ref<UtilsObjectMap> out = rt::make<UtilsObjectMap>();
    for (const auto& [k, v] : map->entries()) out->set(k, v);
    return out;
}

void UtilsObjectMap::registerClass() { detail::registerMap<UtilsObjectMap>("kite.utils._Dictionary.UtilsObjectMap"); }

}  // namespace kite::utils::_Dictionary
