// Reading JSON into dynamic values against simdjson's own parse of the same document followed by a copy
// of every value into plain C++ containers.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <string>
#include <utility>
#include <vector>

#include "runtime/Json.h"

namespace {

// A document shaped like an animation library's symbol data: many small objects and number arrays.
std::string document() {
    std::string s = "{\"frameRate\":30,\"symbols\":[";
    for (int i = 0; i < 400; ++i) {
        if (i) s += ',';
        s += "{\"id\":" + std::to_string(i) + ",\"className\":\"sym" + std::to_string(i) +
             "\",\"matrix\":[1.5,0,0,1.25," + std::to_string(i * 20) + ",-40],\"visible\":true,\"name\":null}";
    }
    s += "]}";
    return s;
}

// The values kept in plain C++: every object's fields in order, every array's items and every string
// copied out of the parser's buffer. This is the least a reader that keeps the values must build, with
// none of the lookup by name that the dynamic objects also give.
struct Value {
    enum Kind : uint8_t { Null, Bool, Number, Text, List, Fields } kind = Null;
    double number = 0;
    std::string text;
    std::vector<Value> items;
    std::vector<std::pair<std::string, Value>> fields;
};

Value build(simdjson::dom::element e) {
    using T = simdjson::dom::element_type;
    Value v;
    switch (e.type()) {
        case T::OBJECT:
            v.kind = Value::Fields;
            for (auto field : simdjson::dom::object(e)) v.fields.emplace_back(std::string(field.key), build(field.value));
            break;
        case T::ARRAY:
            v.kind = Value::List;
            for (auto child : simdjson::dom::array(e)) v.items.push_back(build(child));
            break;
        case T::INT64: v.kind = Value::Number, v.number = static_cast<double>(int64_t(e)); break;
        case T::UINT64: v.kind = Value::Number, v.number = static_cast<double>(uint64_t(e)); break;
        case T::DOUBLE: v.kind = Value::Number, v.number = double(e); break;
        case T::STRING: v.kind = Value::Text, v.text = std::string_view(e); break;
        case T::BOOL: v.kind = Value::Bool, v.number = bool(e) ? 1 : 0; break;
        case T::NULL_VALUE: break;
    }
    return v;
}

void Json_parse(benchmark::State& state) {
    std::string text = document();
    for (auto _ : state) benchmark::DoNotOptimize(rt::Json::parse(text));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void Json_baseline(benchmark::State& state) {
    std::string text = document();
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(text.data(), text.size()).get(root)) state.SkipWithError("parse failed");
        Value kept = build(root);
        benchmark::DoNotOptimize(kept);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

BENCHMARK(Json_parse)->Name("Json/read_into_Dynamic");
BENCHMARK(Json_baseline)->Name("Json/baseline");

}  // namespace
