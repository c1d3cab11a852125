#pragma once
// The dictionary's static operations: one factory per key kind, the conversions from existing maps,
// and the forwarding operations, each taking the dictionary's map first.
#include "kite/utils/_Dictionary/ClassMap.h"
#include "kite/utils/_Dictionary/FloatMap.h"
#include "kite/utils/_Dictionary/HashMaps.h"
#include "kite/utils/_Dictionary/UtilsObjectMap.h"

namespace kite::utils::_Dictionary {

struct Dictionary_Impl_ {
    // The factories ignore both arguments (the dictionary being made and weakKeys: keys are always
    // held strongly) and return a new, empty map.
    static rt::Ref<IMap> toStringMap(const rt::Dynamic&, bool) { return rt::make<StringMap>(); }
    static rt::Ref<IMap> toIntMap(const rt::Dynamic&, bool) { return rt::make<IntMap>(); }
    static rt::Ref<IMap> toFloatMap(const rt::Dynamic&, bool) { return rt::make<FloatMap>(); }
    static rt::Ref<IMap> toEnumValueMapMap(const rt::Dynamic&, bool) { return rt::make<EnumValueMap>(); }
    static rt::Ref<IMap> toObjectMap(const rt::Dynamic&, bool) { return rt::make<ObjectMap>(); }
    static rt::Ref<IMap> toClassMap(const rt::Dynamic&, bool) { return rt::make<ClassMap>(); }
    static rt::Ref<IMap> toUtilsObjectMap(const rt::Dynamic&, bool) { return rt::make<UtilsObjectMap>(); }

    // A dictionary over that very map.
    static rt::Ref<IMap> fromMap(const rt::Ref<IMap>& map) { return map; }

    static rt::Dynamic get(const rt::Ref<IMap>& d, const rt::Dynamic& key) { return d->get(key); }
    static rt::Dynamic set(const rt::Ref<IMap>& d, const rt::Dynamic& key, const rt::Dynamic& value) {
        d->set(key, value);
        return value;
    }
    static bool exists(const rt::Ref<IMap>& d, const rt::Dynamic& key) { return d->exists(key); }
    static bool remove(const rt::Ref<IMap>& d, const rt::Dynamic& key) { return d->remove(key); }
    // A dictionary iterates its keys; each walks its values.
    static rt::Ref<_internal::Iterator> iterator(const rt::Ref<IMap>& d) { return d->keys(); }
    static rt::Ref<_internal::Iterator> each(const rt::Ref<IMap>& d) { return d->iterator(); }
    static rt::Ref<_internal::Iterator> keyValueIterator(const rt::Ref<IMap>& d) { return d->keyValueIterator(); }

    static void registerClass();
};

}  // namespace kite::utils::_Dictionary
