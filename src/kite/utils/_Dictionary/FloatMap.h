#pragma once
// A map keyed by numbers, kept in two aligned arrays in ascending key order and searched by bisection.
// NaN is one ordinary key that sorts after every number; 0 and -0 are one key.
#include <vector>

#include "kite/utils/IMap.h"

namespace kite::utils::_Dictionary {

class FloatMap final : public IMap {
public:
    std::vector<double> floatKeys;     // strictly ascending
    std::vector<rt::Dynamic> values;   // values[i] belongs to floatKeys[i]

    rt::Dynamic get(const rt::Dynamic& key) const override;
    void set(const rt::Dynamic& key, const rt::Dynamic& value) override { insertSorted(key.toNumber(), value); }
    bool exists(const rt::Dynamic& key) const override { return indexOf(key.toNumber()) >= 0; }
    bool remove(const rt::Dynamic& key) override;
    // Copies taken now: later changes do not reach a running walk.
    rt::Ref<_internal::Iterator> keys() const override;
    rt::Ref<_internal::Iterator> iterator() const override;
    rt::Ref<FloatMap> copy() const;
    void clear();
    // The values in ascending key order.
    rt::String toString() const override;

    // The key's index in floatKeys, or -1.
    int32_t indexOf(double key) const;
    void insertSorted(double key, const rt::Dynamic& value);

    static void registerClass();
};

}  // namespace kite::utils::_Dictionary
