#pragma once
// One asset library's description: its name, the library class and its arguments, the asset records
// and the root path of their files. Read from JSON (older versions carry the asset list as value
// text), written back to JSON, and loaded from bytes or a file.
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/Array.h"
#include "runtime/String.h"

namespace plat::app {
class Future;
}

namespace plat::utils {

class Bytes;
namespace _internal {
class ManifestDocument;
struct AssetRecord;
}  // namespace _internal

class AssetManifest : public rt::Object {
public:
    AssetManifest();
    ~AssetManifest() override;

    // The asset records, as dynamic values. A manifest read from JSON makes them only when they are
    // asked for: a library reads its records from the parsed text itself.
    rt::Ref<rt::Array> get_assets() const;
    void set_assets(const rt::Ref<rt::Array>& value);
    // The checked records, for a library; throws "Invalid asset record" (see AssetRecords.h). Valid
    // while this manifest lives and its `assets` is not changed.
    std::vector<_internal::AssetRecord> records_();
    // The folder a library made from this manifest reads beneath (see _internal/AssetFolder.h): the
    // caller's root when `parse` was given one ("" the working directory); null when it was not, and the
    // manifest's own root path is all there is. The registry sets its asset folder here instead.
    rt::String folder_;
    // The "rootPath" the manifest itself held when `parse` read it (null without one), which `rootPath`
    // joins beneath the caller's root.
    rt::String ownRootPath_;

    rt::Ref<rt::Array> libraryArgs;
    rt::String libraryType;
    rt::String name;
    rt::String rootPath;
    int32_t version = 2;

    // Compact JSON of all six fields, the asset list as value text.
    rt::String serialize() const;

    // Null for a null or empty text; JSON and value text errors are thrown.
    static rt::Ref<AssetManifest> parse(const rt::String& data, const rt::String& rootPath = rt::String());
    static rt::Ref<AssetManifest> fromBytes(const rt::Ref<Bytes>& bytes, const rt::String& rootPath = rt::String());
    static rt::Ref<AssetManifest> fromFile(const rt::String& path, const rt::String& rootPath = rt::String());
    static rt::Ref<app::Future> loadFromBytes(const rt::Ref<Bytes>& bytes, const rt::String& rootPath = rt::String());
    // Null for a null path; otherwise fails with the read's error, or with a parse error.
    static rt::Ref<app::Future> loadFromFile(const rt::String& path, const rt::String& rootPath = rt::String());
    // A bundle folder resolves to its "library.json", the query kept behind it.
    static rt::String resolvePath_(const rt::String& path);
    static rt::String resolveRootPath_(const rt::String& rootPath, const rt::String& path);

    static void registerClass();

private:
    mutable rt::Ref<rt::Array> assets_;
    // Until `assets` is asked for, the parsed text and the text itself (to make it from).
    mutable std::shared_ptr<const _internal::ManifestDocument> document_;
    mutable rt::String source_;
};

}  // namespace plat::utils
