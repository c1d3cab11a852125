#pragma once
// Reads, writes and lists members by name, and calls function values.
#include <vector>

#include "runtime/Function.h"

namespace rt::Reflect {

// The member `name` of `o`: an anonymous object's field; a class instance's declared field or property,
// a method as a bound function, or a dynamic field; a class's static. Null when there is none.
Dynamic field(const Dynamic& o, std::string_view name);
// Writes the member. An anonymous object takes any name; a class instance its declared fields and
// properties, and other names only when its class allows dynamic fields, else it throws
// "Invalid field:" + name and changes nothing. Null objects are left alone.
void setField(const Dynamic& o, const String& name, const Dynamic& value);
// Whether `o` has an own field of that name (anonymous fields and dynamic fields; not class members).
bool hasField(const Dynamic& o, std::string_view name);
// An anonymous object's field names in order; a class instance's declared fields, then its dynamic ones.
std::vector<String> fields(const Dynamic& o);
// Removes an anonymous or dynamic field; false when there was none.
bool deleteField(const Dynamic& o, std::string_view name);
// Calls a function value; throws "Null Function Pointer" when it is not one.
Dynamic callMethod(const Dynamic& fn, Args args);

}  // namespace rt::Reflect
