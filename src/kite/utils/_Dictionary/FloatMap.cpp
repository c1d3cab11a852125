/*
 * Finds and places numeric keys by bisection over a sorted array, with the values held at the same
 * indexes in a second one. indexOf serves lookup and removal, insertSorted both adds and replaces,
 * and each change touches the two arrays at the same position.
 */
#include "kite/utils/_Dictionary/FloatMap.h"

#include <cmath>

#include "kite/utils/_Dictionary/MapRegistration.h"
#include "runtime/Array.h"

namespace kite::utils::_Dictionary {

namespace {
// A total order over doubles: NaN equals itself and sorts last.
bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }
// Without the NaN cases the bisection would break, since NaN compares false with every number:
// less(5, NaN) is true and less(NaN, 5) false.
bool less(double a, double b) { return !std::isnan(a) && (std::isnan(b) || a < b); }
}  // namespace

int32_t FloatMap::indexOf(double key) const {
    if (floatKeys.empty()) return -1;
    int32_t low = 0, high = static_cast<int32_t>(floatKeys.size()) - 1;
    // high can drop below low, but low stays a valid index: mid is below high, so mid + 1 is at
    // most high. The candidate left at low is checked after the loop.
    while (low < high) {
        int32_t mid = low + (high - low) / 2;
        if (same(floatKeys[mid], key)) return mid;
        if (less(key, floatKeys[mid])) high = mid - 1;
        else low = mid + 1;
    }
    return same(floatKeys[low], key) ? low : -1;
}

void FloatMap::insertSorted(double key, const rt::Dynamic& value) {
    if (key == 0) key = 0;  // -0 is stored as 0
    if (floatKeys.empty()) {
        floatKeys.push_back(key);
        values.push_back(value);
        return;
    }
    int32_t low = 0, high = static_cast<int32_t>(floatKeys.size()) - 1;
    while (low < high) {
        int32_t mid = low + (high - low) / 2;
        if (same(floatKeys[mid], key)) {
            values[mid] = value;
            return;
        }
        if (less(key, floatKeys[mid])) high = mid - 1;
        else low = mid + 1;
    }
    // low is now the key itself or a neighbour of its place. With keys 1, 3, 5, adding 2 ends at
    // index 0 and steps to 1; adding 4 ends at index 2 and goes before the 5.
    size_t at = static_cast<size_t>(low);
    if (less(key, floatKeys[at])) {
    } else if (less(floatKeys[at], key)) {
        ++at;
    } else {
        values[at] = value;
        return;
    }
    floatKeys.insert(floatKeys.begin() + static_cast<ptrdiff_t>(at), key);
    values.insert(values.begin() + static_cast<ptrdiff_t>(at), value);
}

rt::Dynamic FloatMap::get(const rt::Dynamic& key) const {
    int32_t i = indexOf(key.toNumber());
    return i >= 0 ? values[static_cast<size_t>(i)] : rt::Dynamic();
}

bool FloatMap::remove(const rt::Dynamic& key) {
    int32_t i = indexOf(key.toNumber());
    if (i < 0) return false;
    floatKeys.erase(floatKeys.begin() + i);
    values.erase(values.begin() + i);
    return true;
}

rt::Ref<_internal::Iterator> FloatMap::keys() const {
    return rt::make<_internal::SnapshotIterator>(std::vector<rt::Dynamic>(floatKeys.begin(), floatKeys.end()));
}

rt::Ref<_internal::Iterator> FloatMap::iterator() const { return rt::make<_internal::SnapshotIterator>(values); }

rt::Ref<FloatMap> FloatMap::copy() const {
    rt::Ref<FloatMap> out = rt::make<FloatMap>();
    // The keys arrive in ascending order, so each insert lands at the end.
    for (size_t i = 0; i < floatKeys.size(); ++i) out->insertSorted(floatKeys[i], values[i]);
    return out;
}

void FloatMap::clear() {
    floatKeys = {};
    values = {};
}

rt::String FloatMap::toString() const { return rt::make<rt::Array>(values)->toString(); }

void FloatMap::registerClass() {
    detail::registerMap<FloatMap>("kite.utils._Dictionary.FloatMap");
    rt::ClassBuilder<FloatMap> b("kite.utils._Dictionary.FloatMap");
    b.method("insertSorted", &FloatMap::insertSorted);
    b.method("indexOf", &FloatMap::indexOf);
}

}  // namespace kite::utils::_Dictionary
