#pragma once
// An anonymous object: named fields in insertion order. An absent field is distinct from a null one.
#include <functional>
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
    Anon& set(String name, Dynamic value);
    bool remove(std::string_view name);
    // Removes every field `pick` chooses, the others keeping their order, in one pass however many go
    // (one `remove` per field would re-index the object each time). `pick` must not change the object.
    size_t removeIf(const std::function<bool(const Field&)>& pick);
    // Makes room for n fields, so that adding up to n allocates nothing more.
    void reserve(size_t n);
    const std::vector<Field>& fields() const noexcept { return fields_; }
    int32_t size() const noexcept { return static_cast<int32_t>(fields_.size()); }
    String toString() const override;

private:
    // One slot of the name index: the name's hash and its field's position, or -1 when free.
    struct Slot {
        uint32_t hash;
        int32_t pos;
    };
    int32_t find(std::string_view name) const noexcept;
    // The index slot holding name (pos >= 0), or the free slot where it would go.
    size_t probe(std::string_view name, uint32_t hash) const noexcept;
    void rebuild(size_t capacity, const std::vector<uint32_t>& hashes);
    std::vector<Field> fields_;
    // Open-addressed name index, kept once the object is large enough that a scan costs more than
    // hashing: a power of two in size, at most half full. Empty while fields are found by a scan.
    std::vector<Slot> index_;
};

}  // namespace rt
