// Reading JSON into dynamic values against simdjson's own parse of the same document followed by a copy
// of every value into plain C++ containers.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <string>

#include "JsonValues.h"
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
        bench::JsonValue kept = bench::keepJson(root);
        benchmark::DoNotOptimize(kept);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

BENCHMARK(Json_parse)->Name("Json/read_into_Dynamic");
BENCHMARK(Json_baseline)->Name("Json/baseline");

}  // namespace
