// Reading JSON into dynamic values against simdjson's own parse of the same document followed by a walk
// that visits every value, which is the least a reader that keeps the values must do.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <string>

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

// Reads every value of the element: numbers summed, strings and keys measured, so nothing is skipped.
double visit(simdjson::dom::element e) {
    using T = simdjson::dom::element_type;
    switch (e.type()) {
        case T::OBJECT: {
            double sum = 0;
            for (auto field : simdjson::dom::object(e)) sum += static_cast<double>(field.key.size()) + visit(field.value);
            return sum;
        }
        case T::ARRAY: {
            double sum = 0;
            for (auto child : simdjson::dom::array(e)) sum += visit(child);
            return sum;
        }
        case T::INT64: return static_cast<double>(int64_t(e));
        case T::UINT64: return static_cast<double>(uint64_t(e));
        case T::DOUBLE: return double(e);
        case T::STRING: return static_cast<double>(std::string_view(e).size());
        case T::BOOL: return bool(e) ? 1 : 0;
        case T::NULL_VALUE: return 0;
    }
    return 0;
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
        benchmark::DoNotOptimize(visit(root));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

BENCHMARK(Json_parse)->Name("Json/read_into_Dynamic");
BENCHMARK(Json_baseline)->Name("Json/baseline");

}  // namespace
