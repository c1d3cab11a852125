/*
 * Builds the key-and-value walk that maps inherit from just two of their virtual methods, keys and
 * get, and registers the map interface. keyValueIterator asks for the keys at once and hands them
 * to the iterator together with the map.
 */
#include "kite/utils/IMap.h"

#include "runtime/Anon.h"
#include "runtime/ClassBuilder.h"

namespace kite::utils {

namespace {

// Walks the keys taken at the start and reads each value when its step comes.
class KeyValueIterator final : public _internal::Iterator {
public:
    KeyValueIterator(rt::Ref<const IMap> map, rt::Ref<_internal::Iterator> keys)
        : map_(std::move(map)), keys_(std::move(keys)) {}
    bool hasNext() override { return keys_->hasNext(); }
    rt::Dynamic next() override {
        rt::Dynamic key = keys_->next();
        auto pair = rt::make<rt::Anon>();
        pair->set(rt::String("key"), key);
        // A key removed since the walk began still yields a pair, with a null value, because get
        // returns null for an absent key.
        pair->set(rt::String("value"), map_->get(key));
        return rt::Dynamic(pair);
    }

private:
    rt::Ref<const IMap> map_;
    rt::Ref<_internal::Iterator> keys_;
};

}  // namespace

rt::Ref<_internal::Iterator> IMap::keyValueIterator() const {
    return rt::make<KeyValueIterator>(rt::Ref<const IMap>(this), keys());
}

void IMap::registerClass() {
    rt::ClassBuilder<IMap> b("kite.utils.IMap");
    b.interface().method("set", &IMap::set).method("remove", &IMap::remove);
    b.method("get", &IMap::get);
    b.method("exists", &IMap::exists);
    b.method("keys", &IMap::keys);
    b.method("iterator", &IMap::iterator);
    b.method("keyValueIterator", &IMap::keyValueIterator);
    // Registered here since the class is local to this file.
    rt::ClassBuilder<KeyValueIterator, _internal::Iterator>("kite.utils._internal.KeyValueIterator");
}

}  // namespace kite::utils
