#pragma once
// Class and enumeration lookup by name, and creation of instances.
#include "runtime/Registry.h"

namespace rt::Type {

const ClassInfo* resolveClass(std::string_view name);
const EnumInfo* resolveEnum(std::string_view name);
// A new instance of the class with these arguments; null when the class cannot be constructed.
Ref<Object> createInstance(const ClassInfo* cls, Args args = {});
// The same by name; null when no class of that name is registered.
Ref<Object> createInstance(std::string_view name, Args args = {});
// The registered class of the value, or null for anonymous objects, primitives and unregistered types.
const ClassInfo* getClass(const Dynamic& v);
String getClassName(const ClassInfo* cls);

}  // namespace rt::Type
