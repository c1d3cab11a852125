/*
 * Implements four dynamic-keyed maps as one template over std::unordered_map, with the hash and
 * equality that let any dynamic value act as a key. Each access turns the dynamic key into the
 * table's key type through toKey, and fromKey turns it back for listing, printing and copying.
 * Iterators work on a vector filled up front, not on the live table. The template bodies live
 * here, so each key type used must be instantiated explicitly below.
 */
#include "kite/utils/_Dictionary/HashMaps.h"

#include <cmath>
#include <cstring>
#include <string>

#include "kite/utils/_Dictionary/MapRegistration.h"

namespace kite::utils::_Dictionary {

namespace detail {

// Must agree with KeyEq: keys that compare equal have to hash equal, or a lookup searches the
// wrong bucket. Int 1 and Double 1.0 are one key, so both kinds are hashed as a double.
size_t KeyHash::operator()(const rt::Dynamic& k) const noexcept {
    switch (k.kind()) {
        case rt::Dynamic::Kind::Int:
        case rt::Dynamic::Kind::Double: {
            double d = k.asDouble();
            // NaN values can differ in their bits, yet KeyEq treats them as one key, so they share
            // one constant.
            if (std::isnan(d)) return 0x7ff8;
            if (d == 0) d = 0;  // -0 and 0 are one key
            return std::hash<double>()(d);
        }
        case rt::Dynamic::Kind::Bool: return k.asBool() ? 0x11 : 0x10;
        case rt::Dynamic::Kind::String: return std::hash<std::string_view>()(k.stringView());
        case rt::Dynamic::Kind::Enum: return EnumHash()(k.asEnum());
        case rt::Dynamic::Kind::Object: return std::hash<const void*>()(k.asObject());
        // Null and the remaining kinds share hash 0; KeyEq tells them apart.
        default: return 0;
    }
}

bool KeyEq::operator()(const rt::Dynamic& a, const rt::Dynamic& b) const noexcept {
    if (a.isNumber() && b.isNumber()) {
        double x = a.asDouble(), y = b.asDouble();
        // Without the NaN case a stored NaN key could never be found or removed, because NaN ==
        // NaN is false.
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    if (a.kind() != b.kind()) return false;
    if (a.isBool()) return a.asBool() == b.asBool();
    return a == b;  // null, strings by content, enumeration values, objects by identity
}

}  // namespace detail

// Values with the same converted form share one entry in the string and integer maps.
template <class K, class H, class E>
K HashMap<K, H, E>::toKey(const rt::Dynamic& d) {
    if constexpr (std::is_same_v<K, rt::String>) return d.isNull() ? rt::String() : d.toString();
    else if constexpr (std::is_same_v<K, int32_t>) return d.toInt();
    else if constexpr (std::is_same_v<K, rt::EnumValue>) return d.asEnum();
    else return d;
}

template <class K, class H, class E>
rt::Dynamic HashMap<K, H, E>::fromKey(const K& k) {
    return rt::Dynamic(k);
}

// The keys are gathered before the iterator exists, so setting or removing entries during the walk
// does not disturb it.
template <class K, class H, class E>
rt::Ref<_internal::Iterator> HashMap<K, H, E>::keys() const {
    std::vector<rt::Dynamic> out;
    out.reserve(map_.size());
    for (const auto& [k, v] : map_) out.push_back(fromKey(k));
    return rt::make<_internal::SnapshotIterator>(std::move(out));
}

template <class K, class H, class E>
rt::Ref<_internal::Iterator> HashMap<K, H, E>::iterator() const {
    std::vector<rt::Dynamic> out;
    out.reserve(map_.size());
    for (const auto& [k, v] : map_) out.push_back(v);
    return rt::make<_internal::SnapshotIterator>(std::move(out));
}

template <class K, class H, class E>
rt::String HashMap<K, H, E>::toString() const {
    std::string out = "{";
    bool first = true;
    for (const auto& [k, v] : map_) {
        if (!first) out += ", ";
        first = false;
        out += fromKey(k).toString().view();
        out += " => ";
        out += v.toString().view();
    }
    out += "}";
    return rt::String(out);
}

// These must stay below the member definitions and match the header's extern template lines; a new
// key type needs both.
template class HashMap<rt::String>;
template class HashMap<int32_t>;
template class HashMap<rt::Dynamic, detail::KeyHash, detail::KeyEq>;
template class HashMap<rt::EnumValue, detail::EnumHash>;

namespace {
template <class M>
rt::Ref<M> copyOf(const M& source) {
    // Fills a new table through set; the values are passed on as they are, not cloned.
    rt::Ref<M> out = rt::make<M>();
    for (const auto& [k, v] : source.entries()) out->set(rt::Dynamic(k), v);
    return out;
}
}  // namespace

rt::Ref<StringMap> StringMap::copy() const { return copyOf(*this); }
rt::Ref<IntMap> IntMap::copy() const { return copyOf(*this); }
rt::Ref<ObjectMap> ObjectMap::copy() const { return copyOf(*this); }
rt::Ref<EnumValueMap> EnumValueMap::copy() const { return copyOf(*this); }

void StringMap::registerClass() { detail::registerMap<StringMap>("kite.utils._Dictionary.StringMap"); }
void IntMap::registerClass() { detail::registerMap<IntMap>("kite.utils._Dictionary.IntMap"); }
void ObjectMap::registerClass() { detail::registerMap<ObjectMap>("kite.utils._Dictionary.ObjectMap"); }
void EnumValueMap::registerClass() { detail::registerMap<EnumValueMap>("kite.utils._Dictionary.EnumValueMap"); }

}  // namespace kite::utils::_Dictionary
