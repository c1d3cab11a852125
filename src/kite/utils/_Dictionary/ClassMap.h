#pragma once
// A map keyed by classes, identified by their registered dotted names. A key that is not a class is
// never stored.
#include <unordered_map>

#include "kite/utils/IMap.h"

namespace kite::utils::_Dictionary {

class ClassMap final : public IMap {
public:
    std::unordered_map<rt::String, rt::Dynamic> types;   // name -> the class
    std::unordered_map<rt::String, rt::Dynamic> values;  // name -> the value

    rt::Dynamic get(const rt::Dynamic& key) const override;
    void set(const rt::Dynamic& key, const rt::Dynamic& value) override;
    bool exists(const rt::Dynamic& key) const override;
    bool remove(const rt::Dynamic& key) override;
    rt::Ref<_internal::Iterator> keys() const override;
    rt::Ref<_internal::Iterator> iterator() const override;
    rt::Ref<ClassMap> copy() const;
    void clear();
    rt::String toString() const override;

    static void registerClass();
};

}  // namespace kite::utils::_Dictionary
