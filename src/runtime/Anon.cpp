#include "runtime/Anon.h"

namespace rt {

namespace {
constexpr size_t kIndexFrom = 16;
}

int32_t Anon::find(std::string_view name) const noexcept {
    if (index_) {
        auto it = index_->find(name);
        return it == index_->end() ? -1 : it->second;
    }
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.view() == name) return static_cast<int32_t>(i);
    return -1;
}

Dynamic Anon::get(std::string_view name) const {
    int32_t i = find(name);
    return i < 0 ? Dynamic() : fields_[i].value;
}

Anon& Anon::set(const String& name, Dynamic value) {
    int32_t i = find(name.view());
    if (i >= 0) {
        fields_[i].value = std::move(value);
        return *this;
    }
    fields_.push_back(Field{name, std::move(value)});
    if (index_) index_->emplace(fields_.back().name.view(), static_cast<int32_t>(fields_.size() - 1));
    else if (fields_.size() >= kIndexFrom) reindex();
    return *this;
}

void Anon::reindex() {
    if (!index_) index_ = std::make_unique<std::unordered_map<std::string_view, int32_t>>();
    index_->clear();
    for (size_t i = 0; i < fields_.size(); ++i) index_->emplace(fields_[i].name.view(), static_cast<int32_t>(i));
}

bool Anon::remove(std::string_view name) {
    int32_t i = find(name);
    if (i < 0) return false;
    fields_.erase(fields_.begin() + i);
    if (index_) reindex();
    return true;
}

String Anon::toString() const {
    std::string out = "{";
    for (size_t i = 0; i < fields_.size(); ++i) {
        out += i ? ", " : " ";
        out += fields_[i].name.view();
        out += ": ";
        out += fields_[i].value.toString().view();
    }
    out += fields_.empty() ? "}" : " }";
    return String(std::string_view(out));
}

}  // namespace rt
