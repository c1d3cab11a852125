#pragma once
// The map interface behind a Dictionary: keys and values are dynamic values.
#include "kite/utils/_internal/Iterator.h"

namespace kite::utils {

class IMap : public rt::Object {
public:
    // The stored value, or null when the key is absent.
    virtual rt::Dynamic get(const rt::Dynamic& key) const = 0;
    virtual void set(const rt::Dynamic& key, const rt::Dynamic& value) = 0;
    virtual bool exists(const rt::Dynamic& key) const = 0;
    // True when an entry was removed.
    virtual bool remove(const rt::Dynamic& key) = 0;
    virtual rt::Ref<_internal::Iterator> keys() const = 0;
    // The values.
    virtual rt::Ref<_internal::Iterator> iterator() const = 0;
    // Pairs (anonymous objects with the fields key and value), each value read when its step comes.
    rt::Ref<_internal::Iterator> keyValueIterator() const;

    static void registerClass();
};

}  // namespace kite::utils
