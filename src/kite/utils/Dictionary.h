#pragma once
// The classic associative container: a facade over one map, chosen by the key type K when the
// dictionary is made (strings, ints, numbers kept sorted, enumeration values, classes, dynamic objects,
// and any other object by identity).
#include <type_traits>

#include "kite/utils/Object.h"
#include "kite/utils/_Dictionary/Dictionary_Impl_.h"

namespace kite::utils {

class Dictionary {
public:
    explicit Dictionary(rt::Ref<IMap> map) : map(std::move(map)) {}

    // A new dictionary over an empty map for keys of type K; weakKeys has no effect.
    template <class K>
    static Dictionary create(bool weakKeys = false) {
        using I = _Dictionary::Dictionary_Impl_;
        rt::Dynamic none;
        if constexpr (std::is_same_v<K, rt::String>) return Dictionary(I::toStringMap(none, weakKeys));
        else if constexpr (std::is_same_v<K, int32_t>) return Dictionary(I::toIntMap(none, weakKeys));
        else if constexpr (std::is_same_v<K, double>) return Dictionary(I::toFloatMap(none, weakKeys));
        else if constexpr (std::is_same_v<K, rt::EnumValue>) return Dictionary(I::toEnumValueMapMap(none, weakKeys));
        else if constexpr (std::is_same_v<K, const rt::ClassInfo*>) return Dictionary(I::toClassMap(none, weakKeys));
        else if constexpr (std::is_same_v<K, Object>) return Dictionary(I::toUtilsObjectMap(none, weakKeys));
        else return Dictionary(I::toObjectMap(none, weakKeys));
    }

    rt::Dynamic get(const rt::Dynamic& key) const { return map->get(key); }
    // Returns the value passed in.
    rt::Dynamic set(const rt::Dynamic& key, const rt::Dynamic& value) {
        map->set(key, value);
        return value;
    }
    bool exists(const rt::Dynamic& key) const { return map->exists(key); }
    bool remove(const rt::Dynamic& key) { return map->remove(key); }
    // The keys.
    rt::Ref<_internal::Iterator> iterator() const { return map->keys(); }
    // The values.
    rt::Ref<_internal::Iterator> each() const { return map->iterator(); }
    rt::Ref<_internal::Iterator> keyValueIterator() const { return map->keyValueIterator(); }

    rt::Ref<IMap> map;
};

}  // namespace kite::utils
