#pragma once
// The values of a JSON document kept in plain C++: every object's fields in order, every array's items
// and every string copied out of the parser's buffer. This is the least a reader that keeps the values
// must build, with none of the lookup by name that the dynamic objects also give; the baselines of the
// readers that keep what they read build it after simdjson's parse.
#include <simdjson.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct JsonValue {
    enum Kind : uint8_t { Null, Bool, Number, Text, List, Fields } kind = Null;
    double number = 0;
    std::string text;
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> fields;
};

inline JsonValue keepJson(simdjson::dom::element e) {
    using T = simdjson::dom::element_type;
    JsonValue v;
    switch (e.type()) {
        case T::OBJECT:
            v.kind = JsonValue::Fields;
            for (auto field : simdjson::dom::object(e)) v.fields.emplace_back(std::string(field.key), keepJson(field.value));
            break;
        case T::ARRAY:
            v.kind = JsonValue::List;
            for (auto child : simdjson::dom::array(e)) v.items.push_back(keepJson(child));
            break;
        case T::INT64: v.kind = JsonValue::Number, v.number = static_cast<double>(int64_t(e)); break;
        case T::UINT64: v.kind = JsonValue::Number, v.number = static_cast<double>(uint64_t(e)); break;
        case T::DOUBLE: v.kind = JsonValue::Number, v.number = double(e); break;
        case T::STRING: v.kind = JsonValue::Text, v.text = std::string_view(e); break;
        case T::BOOL: v.kind = JsonValue::Bool, v.number = bool(e) ? 1 : 0; break;
        case T::NULL_VALUE: break;
    }
    return v;
}

}  // namespace bench
