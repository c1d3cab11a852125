/*
 * Thin lookups over the registry that pass null through, so a failed lookup can feed the next
 * call.
 */
#include "runtime/Type.h"

namespace rt::Type {

const ClassInfo* resolveClass(std::string_view name) { return Registry::findClass(name); }
const EnumInfo* resolveEnum(std::string_view name) { return Registry::findEnum(name); }

// An unknown name arrives here as a null class and gives null, like a class without a factory.
Ref<Object> createInstance(const ClassInfo* cls, Args args) {
    if (!cls || !cls->factory) return nullptr;
    return cls->factory(args);
}

Ref<Object> createInstance(std::string_view name, Args args) { return createInstance(resolveClass(name), args); }

const ClassInfo* getClass(const Dynamic& v) {
    Object* o = v.asObject();
    return o ? o->classInfo_() : nullptr;
}

String getClassName(const ClassInfo* cls) { return cls ? cls->name : String(); }

}  // namespace rt::Type
