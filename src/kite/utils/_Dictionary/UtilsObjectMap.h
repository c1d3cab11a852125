#pragma once
// The map of a dictionary keyed by dynamic objects: objects by identity (held strongly), other values
// by value.
#include "kite/utils/_Dictionary/HashMaps.h"

namespace kite::utils::_Dictionary {

class UtilsObjectMap final : public IMap {
public:
    UtilsObjectMap() : map(rt::make<ObjectMap>()) {}

    rt::Ref<ObjectMap> map;

    rt::Dynamic get(const rt::Dynamic& key) const override { return map->get(key); }
    void set(const rt::Dynamic& key, const rt::Dynamic& value) override { map->set(key, value); }
    bool exists(const rt::Dynamic& key) const override { return map->exists(key); }
    bool remove(const rt::Dynamic& key) override { return map->remove(key); }
    rt::Ref<_internal::Iterator> keys() const override { return map->keys(); }
    rt::Ref<_internal::Iterator> iterator() const override { return map->iterator(); }
    rt::Ref<UtilsObjectMap> copy() const;
    void clear() { map->clear(); }
    rt::String toString() const override { return map->toString(); }

    static void registerClass();
};

}  // namespace kite::utils::_Dictionary
