#pragma once
// One asset library's description: its name, the library class and its arguments, the asset records
// and the root path of their files. Read from JSON (older versions carry the asset list as value
// text), written back to JSON, and loaded from bytes or a file.
#include <cstdint>

#include "runtime/Array.h"
#include "runtime/String.h"

namespace plat::app {
class Future;
}

namespace plat::utils {

class Bytes;

class AssetManifest : public rt::Object {
public:
    AssetManifest();

    rt::Ref<rt::Array> assets;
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
};

}  // namespace plat::utils
