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
    wordMap_[static_cast<int32_t>(collisions_.size() - 1)] = std::move(positions);
}

void CacheMeasurement::registerClass() {
    auto text = [](const rt::String& s) { return s.isNull() ? std::u16string() : s.toUtf16(); };
    rt::ClassBuilder<CacheMeasurement>("kite.text._internal.CacheMeasurement")
        .factory([text](const rt::String& t, const rt::Ref<rt::Array>& positions) {
            return rt::make<CacheMeasurement>(text(t), GlyphPositions::fromArray(positions.get()));
        })
        .method("exists", [text](const CacheMeasurement& self, const rt::String& t) { return self.exists(text(t)); })
        .method("get", [text](const CacheMeasurement& self, const rt::String& t) {
            rt::Ref<GlyphPositions> p = self.get(text(t));
            return p ? p->toArray() : rt::Ref<rt::Array>();
        })
        .method("set", [text](CacheMeasurement& self, const rt::String& t, const rt::Ref<rt::Array>& positions) {
            self.set(text(t), GlyphPositions::fromArray(positions.get()));
        })
        .property("__collisions", [](const CacheMeasurement& self) {
            auto out = rt::make<rt::Array>();
            for (const std::u16string& t : self.collisions_) out->push(rt::Dynamic(rt::String::fromUtf16(t)));
            return out;
        }, rt::listed);
}

}  // namespace kite::text::_internal
