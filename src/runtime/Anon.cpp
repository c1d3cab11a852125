#include "runtime/Anon.h"

namespace rt {

int32_t Anon::find(std::string_view name) const noexcept {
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
    if (i < 0) fields_.push_back(Field{name, std::move(value)});
    else fields_[i].value = std::move(value);
    return *this;
}

bool Anon::remove(std::string_view name) {
    int32_t i = find(name);
    if (i < 0) return false;
    fields_.erase(fields_.begin() + i);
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
