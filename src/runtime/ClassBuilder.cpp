/*
 * Wraps function bodies as static members and reports a missing base class.
 */
#include "runtime/ClassBuilder.h"

#include "runtime/Thrown.h"

namespace rt {

StaticInfo detail::staticFunction(std::string_view name, Function::Body body) {
    Ref<Function> f = make<Function>(std::move(body));
    // The getter keeps f alive and hands out that one function.
    return StaticInfo{String(name), [f] { return Dynamic(f); }, {}};
}

void throwBaseMissing(std::string_view name, const char* baseType) {
    throwValue(String::concat({"The base class of ", name, " is not registered (C++ type ", baseType, ")"}));
}

}  // namespace rt
