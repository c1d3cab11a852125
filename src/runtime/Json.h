#pragma once
// JSON text to dynamic values and back. Objects read as anonymous objects (fields in text order, a
// repeated key keeps its last value), arrays as Array, integral numbers that fit in 32 bits as ints,
// numbers beyond the double range as infinities, and a lone surrogate escape as U+FFFD.
#include <cstdint>
#include <string_view>

#include "runtime/Dynamic.h"

namespace simdjson::dom {
class element;
}

namespace rt::Json {

// Arrays and objects may nest this deep; deeper text is refused.
inline constexpr int32_t kMaxDepth = 1024;

// Where a text comes from, for the messages of its errors: the file's name (none when empty) and the
// line of that file on which the text starts.
struct Source {
    std::string_view file;
    int64_t firstLine = 1;
};

// Throws "Invalid JSON [in FILE] at line L, column C: " and the parser's own words when the text is not
// one JSON value; lines and columns (in bytes) count from 1.
Dynamic parse(std::string_view text, const Source& source = {});
// Compact text, or indented by `indent` per level when it is not empty. Non-finite numbers and
// functions are written as null; class instances as objects of their listed fields.
String stringify(const Dynamic& value, std::string_view indent = {});

// For readers that build their own types straight from simdjson's DOM (they include simdjson.h).
// Parses text and points root at the document, which stays valid until the next call on this thread.
// Returns false, leaving root alone, when the DOM refuses the text: parse() then reads it (integers past
// 64 bits, numbers beyond the double range and lone surrogate escapes are valid JSON that the DOM cannot
// hold) or throws its error. Nesting past kMaxDepth throws parse()'s depth error, so the DOM given is one
// that parse() reads; fromDom refuses nesting past kMaxDepth.
bool parseDom(std::string_view text, simdjson::dom::element& root, const Source& source = {});
// One DOM value (a document's root or any part of it) as a dynamic value, as parse() reads it.
Dynamic fromDom(const simdjson::dom::element& value);

}  // namespace rt::Json
