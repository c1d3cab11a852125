#include "runtime/ClassBuilder.h"

#include "runtime/Thrown.h"

namespace rt {

StaticInfo staticFunction(std::string_view name, Function::Body body) {
    Ref<Function> f = make<Function>(std::move(body));
    return StaticInfo{String(name), [f] { return Dynamic(f); }, {}};
}

void addStaticFunction(ClassInfo& info, std::string_view name, Function::Body body) {
    info.statics.push_back(staticFunction(name, std::move(body)));
}

void throwBaseMissing(std::string_view name, const char* baseType) {
    throwValue(String::concat({"The base class of ", name, " is not registered (C++ type ", baseType, ")"}));
}

}  // namespace rt
