// Bundle extraction beside raw zlib inflate of the same entries, and manifest-to-library beside
// simdjson's parse of the same JSON into a hash map of plain records.
#include <benchmark/benchmark.h>
#include <simdjson.h>
#include <zlib.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "plat/Classes.h"
#include "plat/utils/AssetBundle.h"
#include "plat/utils/AssetLibrary.h"
#include "plat/utils/AssetManifest.h"
#include "plat/utils/Bytes.h"

namespace {

using plat::utils::Bytes;

std::string u16(unsigned v) { return {char(v & 255), char(v >> 8)}; }
std::string u32(unsigned v) { return u16(v & 0xFFFF) + u16(v >> 16); }

std::vector<unsigned char> rawDeflate(const std::string& s) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::vector<unsigned char> out(deflateBound(&z, s.size()));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(s.data()));
    z.avail_in = static_cast<uInt>(s.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// 64 deflated entries of 64 KiB of text each.
struct Archive {
    std::vector<std::vector<unsigned char>> entries;
    std::string zip;
    size_t entrySize = 65536;
    Archive() {
        std::string text;
        for (int i = 0; text.size() < entrySize; ++i) text += "line " + std::to_string(i * 7919 % 10007) + " of the entry\n";
        text.resize(entrySize);
        for (int e = 0; e < 64; ++e) {
            auto d = rawDeflate(text);
            std::string name = "dir/entry" + std::to_string(e) + ".txt";
            zip += u32(0x04034B50) + u16(20) + u16(0) + u16(8) + u32(0) + u32(0) + u32(unsigned(d.size())) +
                   u32(unsigned(text.size())) + u16(unsigned(name.size())) + u16(0) + name +
                   std::string(d.begin(), d.end());
            entries.push_back(std::move(d));
        }
        zip += u32(0x06054B50) + std::string(18, '\0');
    }
};

const Archive& archive() {
    static Archive a;
    return a;
}

void Bundle_extract(benchmark::State& state) {
    auto bytes = Bytes::alloc(static_cast<int32_t>(archive().zip.size()));
    std::copy(archive().zip.begin(), archive().zip.end(), bytes->getData());
    for (auto _ : state) benchmark::DoNotOptimize(plat::utils::AssetBundle::fromBytes(bytes));
}

// The raw job: inflate every entry into a buffer of its own that outlives the loop, as an extraction
// that keeps its entries must.
void Bundle_baseline(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::vector<unsigned char>> kept;
        for (const auto& e : archive().entries) {
            std::vector<unsigned char> out(archive().entrySize);
            z_stream z{};
            inflateInit2(&z, -MAX_WBITS);
            z.next_in = const_cast<Bytef*>(e.data());
            z.avail_in = static_cast<uInt>(e.size());
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            inflate(&z, Z_FINISH);
            inflateEnd(&z);
            kept.push_back(std::move(out));
        }
        benchmark::DoNotOptimize(kept.data());
    }
}

std::string manifestJson() {
    std::string assets;
    for (int i = 0; i < 500; ++i)
        assets += std::string(i ? "," : "") + R"({"id":"img/a)" + std::to_string(i) + R"(.png","path":"img/a)" +
                  std::to_string(i) + R"(.png","type":"IMAGE","size":1234,"preload":true})";
    return R"({"name":"default","rootPath":"assets","version":3,"assets":[)" + assets + "]}";
}

void Manifest_toLibrary(benchmark::State& state) {
    plat::registerClasses();
    rt::String json(manifestJson());
    for (auto _ : state)
        benchmark::DoNotOptimize(plat::utils::AssetLibrary::fromManifest(plat::utils::AssetManifest::parse(json)));
}

// The raw job: parse with simdjson and keep, per id, the asset's type, its path joined to the root, its
// size and preload flag in a hash map of plain records, as a library made from the manifest must.
void Manifest_baseline(benchmark::State& state) {
    struct Asset {
        std::string type, path;
        int64_t size = 100;
        bool preload = false;
    };
    std::string json = manifestJson();
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element doc;
        if (parser.parse(json).get(doc)) state.SkipWithError("parse");
        std::string root{std::string_view(doc["rootPath"])};
        root += '/';
        std::unordered_map<std::string, Asset> library;
        simdjson::dom::array assets = doc["assets"];
        library.reserve(assets.size());
        for (simdjson::dom::object record : assets) {
            Asset a;
            a.type = std::string_view(record["type"]);
            a.path = root + std::string(std::string_view(record["path"]));
            a.size = int64_t(record["size"]);
            a.preload = bool(record["preload"]);
            library.emplace(std::string_view(record["id"]), std::move(a));
        }
        benchmark::DoNotOptimize(library);
    }
}

}  // namespace

BENCHMARK(Bundle_extract)->Name("Bundle/extract");
BENCHMARK(Bundle_baseline)->Name("Bundle/baseline");
BENCHMARK(Manifest_toLibrary)->Name("Manifest/toLibrary");
BENCHMARK(Manifest_baseline)->Name("Manifest/baseline");
