#pragma once
// An enumeration value thrown as an error. The caught value is the enumeration value itself (compared
// by type and index); the text the exception reports is the qualified form "Type.Value", which the
// runtime's plain value text (the constructor name alone) does not give.
#include <string>

#include "runtime/Registry.h"
#include "runtime/Thrown.h"

namespace plat::utils::_internal {

class EnumThrown : public rt::Thrown {
public:
    EnumThrown(rt::EnumValue v, std::string text) : rt::Thrown(rt::Dynamic(v)), text_(std::move(text)) {}
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

// The value `index` of the registered enumeration `dotted` (registered here with `constructors` when
// the registry does not hold it yet, as after a reset).
inline rt::EnumValue enumValue(std::string_view dotted, std::vector<rt::String> constructors, int32_t index) {
    const rt::EnumInfo* info = rt::Registry::findEnum(dotted);
    if (!info) info = &rt::Registry::addEnum(dotted, std::move(constructors));
    return rt::EnumValue{info, index};
}

// "Short.Name" of an enumeration value: the last part of its dotted type name, a dot, the constructor.
inline std::string qualifiedText(std::string_view shortType, std::string_view ctor) {
    std::string s(shortType);
    s += '.';
    s += ctor;
    return s;
}

}  // namespace plat::utils::_internal
