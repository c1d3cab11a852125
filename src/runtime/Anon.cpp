/*
 * Stores named values in a vector in insertion order, finding them by a linear scan while they are
 * few and through a hash index once the object has grown. Index slots record positions in that
 * vector, so a removal that shifts fields has to rebuild the index. Once an index exists, growth
 * and removal take the hashes back from its slots instead of hashing the names again.
 */
#include "runtime/Anon.h"

#include <functional>

namespace rt {

namespace {

constexpr size_t kIndexFrom = 16;

uint32_t hashName(std::string_view s) noexcept { return static_cast<uint32_t>(std::hash<std::string_view>()(s)); }

size_t indexCapacity(size_t fields) {
    // 16 fields give 32 slots and 17 give 64; a power of two lets probe and rebuild wrap with a
    // mask.
    size_t n = 32;
    while (n < fields * 2) n *= 2;
    return n;
}

}  // namespace

size_t Anon::probe(std::string_view name, uint32_t hash) const noexcept {
    size_t mask = index_.size() - 1;
    // Ends only because the index keeps free slots. The hash is compared first, and the name then
    // settles equal hashes.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& s = index_[i];
        if (s.pos < 0 || (s.hash == hash && fields_[static_cast<size_t>(s.pos)].name.view() == name)) return i;
    }
}

int32_t Anon::find(std::string_view name) const noexcept {
    if (!index_.empty()) return index_[probe(name, hashName(name))].pos;
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.view() == name) return static_cast<int32_t>(i);
    return -1;
}

Dynamic Anon::get(std::string_view name) const {
    int32_t i = find(name);
    return i < 0 ? Dynamic() : fields_[static_cast<size_t>(i)].value;
}

Anon& Anon::set(String name, Dynamic value) {
    if (index_.empty()) {
        for (Field& f : fields_) {
            if (f.name.view() == name.view()) {
                f.value = std::move(value);
                return *this;
            }
        }
        fields_.push_back(Field{std::move(name), std::move(value)});
        // The 16th field creates the index, with 32 slots.
        if (fields_.size() >= kIndexFrom) reserve(fields_.size());
        return *this;
    }
    uint32_t hash = hashName(name.view());
    Slot& s = index_[probe(name.view(), hash)];
    if (s.pos >= 0) {
        fields_[static_cast<size_t>(s.pos)].value = std::move(value);
        return *this;
    }
    // The slot takes the size before the push, which is the new field's position. It must be
    // filled before reserve below, which collects hashes from the slots and may replace the index
    // that s refers to.
    s = Slot{hash, static_cast<int32_t>(fields_.size())};
    fields_.push_back(Field{std::move(name), std::move(value)});
    // Doubling the request spaces out rebuilds: the 17th field makes 34 > 32, and reserve(34) goes
    // straight to 128 slots.
    if (fields_.size() * 2 > index_.size()) reserve(fields_.size() * 2);
    return *this;
}

void Anon::reserve(size_t n) {
    fields_.reserve(n);
    if (n < kIndexFrom || indexCapacity(n) <= index_.size()) return;
    // The hashes of the names already indexed are kept; only a scan-found object hashes its names here.
    std::vector<uint32_t> hashes(fields_.size());
    if (index_.empty()) {
        for (size_t i = 0; i < fields_.size(); ++i) hashes[i] = hashName(fields_[i].name.view());
    } else {
        for (const Slot& s : index_)
            if (s.pos >= 0) hashes[static_cast<size_t>(s.pos)] = s.hash;
    }
    rebuild(indexCapacity(n), hashes);
}

void Anon::rebuild(size_t capacity, const std::vector<uint32_t>& hashes) {
    index_.assign(capacity, Slot{0, -1});
    size_t mask = capacity - 1;
    for (size_t pos = 0; pos < hashes.size(); ++pos) {
        size_t i = hashes[pos] & mask;
        while (index_[i].pos >= 0) i = (i + 1) & mask;
        index_[i] = Slot{hashes[pos], static_cast<int32_t>(pos)};
    }
}

bool Anon::remove(std::string_view name) {
    int32_t at = find(name);
    if (at < 0) return false;
    if (!index_.empty()) {
        std::vector<uint32_t> hashes(fields_.size());
        for (const Slot& s : index_)
            if (s.pos >= 0) hashes[static_cast<size_t>(s.pos)] = s.hash;
        // Fields after the removed one move down by one, so their hashes must shift alike before
        // positions are assigned again.
        hashes.erase(hashes.begin() + at);
        fields_.erase(fields_.begin() + at);
        rebuild(index_.size(), hashes);
    } else {
        fields_.erase(fields_.begin() + at);
    }
    return true;
}

size_t Anon::removeIf(const std::function<bool(const Field&)>& pick) {
    std::vector<uint32_t> hashes;
    if (!index_.empty()) {
        hashes.resize(fields_.size());
        for (const Slot& s : index_)
            if (s.pos >= 0) hashes[static_cast<size_t>(s.pos)] = s.hash;
    }
    size_t kept = 0;
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (pick(fields_[i])) continue;
        // Survivors slide down over the gaps, their hashes with them; the test avoids moving a
        // field onto itself.
        if (kept != i) {
            fields_[kept] = std::move(fields_[i]);
            if (!hashes.empty()) hashes[kept] = hashes[i];
        }
        ++kept;
    }
    size_t removed = fields_.size() - kept;
    // Nothing moved, so the index still matches.
    if (!removed) return 0;
    fields_.erase(fields_.begin() + static_cast<std::ptrdiff_t>(kept), fields_.end());
    if (!index_.empty()) {
        hashes.resize(kept);
        rebuild(index_.size(), hashes);
    }
    return removed;
}

String Anon::toString() const {
    std::string out = "{";
    for (size_t i = 0; i < fields_.size(); ++i) {
        out += i ? ", " : " ";
        out += fields_[i].name.view();
        out += ": ";
        out += fields_[i].value.toString().view();
    }
    // Gives "{ a: 1, b: 2 }", or "{}" when there are no fields.
    out += fields_.empty() ? "}" : " }";
    return String(std::string_view(out));
}

}  // namespace rt
