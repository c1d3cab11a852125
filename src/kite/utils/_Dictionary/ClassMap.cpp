/*
 * Stores each entry in two hash tables under the class's registered name: types keeps the class so
 * that keys can hand it back, values keeps what was stored. set, remove and clear change both
 * tables together, and the lookups rely on both holding the same names. Walks run over copies.
 */
#include "kite/utils/_Dictionary/ClassMap.h"

#include <string>

#include "kite/utils/_Dictionary/MapRegistration.h"

namespace kite::utils::_Dictionary {

namespace {
// The registered dotted name of a class key; null for anything else.
rt::String nameOf(const rt::Dynamic& key) {
    auto* cls = dynamic_cast<rt::ClassInfo*>(key.asObject());
    return cls ? cls->name : rt::String();
}
}  // namespace

rt::Dynamic ClassMap::get(const rt::Dynamic& key) const {
    auto it = values.find(nameOf(key));
    return it == values.end() ? rt::Dynamic() : it->second;
}

void ClassMap::set(const rt::Dynamic& key, const rt::Dynamic& value) {
    rt::String name = nameOf(key);
    // This guard keeps the null name out of both tables, so a key that is no class finds nothing
    // in get, exists and remove.
    if (name.isNull()) return;
    types[name] = key;
    values[name] = value;
}

// Asks types, so a class stored with a null value still exists even though get returns null for
// it.
bool ClassMap::exists(const rt::Dynamic& key) const { return types.count(nameOf(key)) != 0; }

bool ClassMap::remove(const rt::Dynamic& key) {
    rt::String name = nameOf(key);
    values.erase(name);
    return types.erase(name) != 0;
}

rt::Ref<_internal::Iterator> ClassMap::keys() const {
    std::vector<rt::Dynamic> out;
    for (const auto& [name, cls] : types) out.push_back(cls);
    return rt::make<_internal::SnapshotIterator>(std::move(out));
}

rt::Ref<_internal::Iterator> ClassMap::iterator() const {
    std::vector<rt::Dynamic> out;
    for (const auto& [name, value] : values) out.push_back(value);
    return rt::make<_internal::SnapshotIterator>(std::move(out));
}

rt::Ref<ClassMap> ClassMap::copy() const {
    rt::Ref<ClassMap> out = rt::make<ClassMap>();
    for (auto it = keys(); it->hasNext();) {
        rt::Dynamic k = it->next();
        out->set(k, get(k));
    }
    return out;
}

void ClassMap::clear() {
    types.clear();
    values.clear();
}

rt::String ClassMap::toString() const {
    std::string out = "{";
    bool first = true;
    // The table is unordered, so the text can list several entries in any order.
    for (const auto& [name, value] : values) {
        if (!first) out += ", ";
        first = false;
        out += name.view();
        out += " => ";
        out += value.toString().view();
    }
    return rt::String(out + "}");
}

void ClassMap::registerClass() { detail::registerMap<ClassMap>("kite.utils._Dictionary.ClassMap"); }

}  // namespace kite::utils::_Dictionary
