#pragma once
// The runtime's general-purpose maps as thin std::unordered_map wrappers: StringMap (by string value),
// IntMap (by integer value), ObjectMap (objects by identity, held strongly; other values by value) and
// EnumValueMap (by enumeration value). Their iteration order is the hash map's.
#include <functional>
#include <unordered_map>

#include "kite/utils/IMap.h"

namespace kite::utils::_Dictionary {

namespace detail {
// A dynamic value as a hash key: objects by identity, numbers by value (NaN equal to itself, 0 to -0),
// strings by content, enumeration values by constructor.
struct KeyHash {
    size_t operator()(const rt::Dynamic& k) const noexcept;
};
struct KeyEq {
    bool operator()(const rt::Dynamic& a, const rt::Dynamic& b) const noexcept;
};
struct EnumHash {
    size_t operator()(const rt::EnumValue& e) const noexcept {
        return std::hash<const void*>()(e.type) ^ (std::hash<int32_t>()(e.index) << 1);
    }
};
}  // namespace detail

template <class K, class Hash = std::hash<K>, class Eq = std::equal_to<K>>
class HashMap : public IMap {
public:
    using Map = std::unordered_map<K, rt::Dynamic, Hash, Eq>;

    rt::Dynamic get(const rt::Dynamic& key) const override {
        auto it = map_.find(toKey(key));
        return it == map_.end() ? rt::Dynamic() : it->second;
    }
    void set(const rt::Dynamic& key, const rt::Dynamic& value) override { map_[toKey(key)] = value; }
    bool exists(const rt::Dynamic& key) const override { return map_.count(toKey(key)) != 0; }
    bool remove(const rt::Dynamic& key) override { return map_.erase(toKey(key)) != 0; }
    rt::Ref<_internal::Iterator> keys() const override;
    rt::Ref<_internal::Iterator> iterator() const override;
    void clear() { map_.clear(); }
    // "{key => value, ...}"
    rt::String toString() const override;

    const Map& entries() const { return map_; }

protected:
    static K toKey(const rt::Dynamic& d);
    static rt::Dynamic fromKey(const K& k);
    Map map_;
};

class StringMap final : public HashMap<rt::String> {
public:
    rt::Ref<StringMap> copy() const;
    static void registerClass();
};

class IntMap final : public HashMap<int32_t> {
public:
    rt::Ref<IntMap> copy() const;
    static void registerClass();
};

class ObjectMap final : public HashMap<rt::Dynamic, detail::KeyHash, detail::KeyEq> {
public:
    rt::Ref<ObjectMap> copy() const;
    static void registerClass();
};

class EnumValueMap final : public HashMap<rt::EnumValue, detail::EnumHash> {
public:
    rt::Ref<EnumValueMap> copy() const;
    static void registerClass();
};

extern template class HashMap<rt::String>;
extern template class HashMap<int32_t>;
extern template class HashMap<rt::Dynamic, detail::KeyHash, detail::KeyEq>;
extern template class HashMap<rt::EnumValue, detail::EnumHash>;

}  // namespace kite::utils::_Dictionary
