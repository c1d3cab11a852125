#pragma once
// An anonymous object: named fields in insertion order. An absent field is distinct from a null one.
#include <memory>
#include <unordered_map>
#include <vector>

#include "runtime/Dynamic.h"

namespace rt {

class Anon : public Object {
public:
    struct Field {
        String name;
        Dynamic value;
    };

    bool has(std::string_view name) const noexcept { return find(name) >= 0; }
    // The field's value, or null when absent.
    Dynamic get(std::string_view name) const;
    // Sets the field, appending it when it is new.
    Anon& set(const String& name, Dynamic value);
    bool remove(std::string_view name);
    const std::vector<Field>& fields() const noexcept { return fields_; }
    int32_t size() const noexcept { return static_cast<int32_t>(fields_.size()); }
    String toString() const override;

private:
    int32_t find(std::string_view name) const noexcept;
    void reindex();
    std::vector<Field> fields_;
    // Name to position, kept once the object is large enough that a scan costs more than hashing. The
    // views point into the names' own storage, which moving a Field does not move.
    std::unique_ptr<std::unordered_map<std::string_view, int32_t>> index_;
};

}  // namespace rt
