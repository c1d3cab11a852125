/*
 * Unpacks a ZIP archive into a bundle that holds each entry's bytes by name and the names in
 * order. Bytes, files and futures all lead to the same extraction, which reads the whole archive
 * before it makes the bundle.
 */
#include "plat/utils/AssetBundle.h"

#include "plat/_internal/format/ZipReader.h"
#include "plat/app/Future.h"
#include "plat/utils/Bytes.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Thrown.h"

namespace plat::utils {

namespace {

rt::Ref<AssetBundle> extract(std::span<const std::uint8_t> data) {
    auto entries = plat::_internal::format::ZipReader::read(data);
    auto bundle = rt::make<AssetBundle>();
    for (auto& e : entries) {
        bundle->data->set(e.fileName, rt::Dynamic(e.data));
        bundle->paths->push(e.fileName);
    }
    return bundle;
}

}  // namespace

AssetBundle::AssetBundle() : data(rt::make<rt::Anon>()), paths(rt::make<rt::Array>()) {}

// Null bytes are handed on as an empty span, so the archive reader decides what an empty input
// means.
rt::Ref<AssetBundle> AssetBundle::fromBytes(const rt::Ref<Bytes>& bytes) {
    return extract(bytes ? bytes->span() : std::span<const std::uint8_t>());
}

rt::Ref<AssetBundle> AssetBundle::fromFile(const rt::String& path) {
    rt::Ref<Bytes> bytes = Bytes::fromFile(path);
    // Without this check a file that gave no bytes would go on as empty input, and the path would
    // be lost from the message.
    if (!bytes) rt::throwValue(rt::String("Cannot open file: " + path.str()));
    return fromBytes(bytes);
}

// Extraction runs before the future is made, so a malformed archive throws from this call;
// loadFromFile catches that for its own callers.
rt::Ref<app::Future> AssetBundle::loadFromBytes(const rt::Ref<Bytes>& bytes) {
    return app::Future::withValue(rt::Dynamic(fromBytes(bytes)));
}

rt::Ref<app::Future> AssetBundle::loadFromFile(const rt::String& path) {
    return Bytes::loadFromFile(path)->then([](rt::Dynamic v) -> rt::Ref<app::Future> {
        // A malformed archive fails the returned future instead of ending the update loop.
        try {
            return loadFromBytes(v.as<Bytes>());
        } catch (...) {
            return app::Future::withError(app::caughtValue_());
        }
    });
}

void AssetBundle::registerClass() {
    rt::ClassBuilder<AssetBundle>("plat.utils.AssetBundle")
        .constructor<>()
        .field("data", &AssetBundle::data)
        .field("paths", &AssetBundle::paths)
        .staticMethod("fromBytes", &AssetBundle::fromBytes)
        .staticMethod("fromFile", &AssetBundle::fromFile)
        .staticMethod("loadFromBytes", &AssetBundle::loadFromBytes)
        .staticMethod("loadFromFile", &AssetBundle::loadFromFile);
}

}  // namespace plat::utils
