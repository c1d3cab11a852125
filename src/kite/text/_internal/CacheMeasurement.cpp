/*
 * Stores positions under the index their text has in the list, so the list and the map must grow
 * together. The constructor stores its pair through set, and get turns a text back into that index
 * by a linear search.
 */
#include "kite/text/_internal/CacheMeasurement.h"

#include <algorithm>

#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"

namespace kite::text::_internal {

CacheMeasurement::CacheMeasurement(const std::u16string& text, rt::Ref<GlyphPositions> positions) {
    set(text, std::move(positions));
}

bool CacheMeasurement::exists(const std::u16string& text) const {
    return std::find(collisions_.begin(), collisions_.end(), text) != collisions_.end();
}

rt::Ref<GlyphPositions> CacheMeasurement::get(const std::u16string& text) const {
    int32_t index = 0;
    // A lone text is not compared: after storing only "abc", get("xyz") returns the positions of
    // "abc". A caller that must tell them apart asks exists first.
    if (collisions_.size() >= 2) {
        auto it = std::find(collisions_.begin(), collisions_.end(), text);
        if (it == collisions_.end()) return nullptr;
        index = static_cast<int32_t>(it - collisions_.begin());
    }
    auto found = wordMap_.find(index);
    return found == wordMap_.end() ? nullptr : found->second;
}

void CacheMeasurement::set(const std::u16string& text, rt::Ref<GlyphPositions> positions) {
    if (exists(text)) return;
    collisions_.push_back(text);
    // The text is already in the list, so its index is the size less one: the second text stored
    // gets key 1.
    wordMap_[static_cast<int32_t>(collisions_.size() - 1)] = std::move(positions);
}

void CacheMeasurement::registerClass() {
    rt::ClassBuilder<CacheMeasurement>("kite.text._internal.CacheMeasurement")
        .constructor<std::u16string, rt::Ref<GlyphPositions>>()
        .method("exists", &CacheMeasurement::exists)
        .method("get", &CacheMeasurement::get)
        .method("set", &CacheMeasurement::set)
        .property("__collisions", &CacheMeasurement::collisions_, rt::listed);
}

}  // namespace kite::text::_internal
