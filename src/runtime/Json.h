#pragma once
// JSON text to dynamic values and back. Objects read as anonymous objects (fields in text order, a
// repeated key keeps its last value), arrays as Array, integral numbers that fit in 32 bits as ints.
#include <string_view>

#include "runtime/Dynamic.h"

namespace rt::Json {

// Throws a string naming the error and its byte position when the text is not one JSON value.
Dynamic parse(std::string_view text);
// Compact text, or indented by `indent` per level when it is not empty. Non-finite numbers and
// functions are written as null; class instances as objects of their listed fields.
String stringify(const Dynamic& value, std::string_view indent = {});

}  // namespace rt::Json
