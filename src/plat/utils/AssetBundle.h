#pragma once
// The whole content of one ZIP archive in memory: every entry's uncompressed bytes under its name,
// and the names in archive order (a repeated name is listed twice and keeps the later bytes).
#include "runtime/Anon.h"
#include "runtime/Array.h"
#include "runtime/String.h"

namespace plat::app {
class Future;
}

namespace plat::utils {

class Bytes;

class AssetBundle : public rt::Object {
public:
    AssetBundle();

    rt::Ref<rt::Anon> data;    // name -> Bytes
    rt::Ref<rt::Array> paths;  // names, in archive order

    // The archive reader's message is thrown for a malformed archive.
    static rt::Ref<AssetBundle> fromBytes(const rt::Ref<Bytes>& bytes);
    static rt::Ref<AssetBundle> fromFile(const rt::String& path);
    static rt::Ref<app::Future> loadFromBytes(const rt::Ref<Bytes>& bytes);
    // Fails with the read's error, or with the archive reader's message.
    static rt::Ref<app::Future> loadFromFile(const rt::String& path);

    static void registerClass();
};

}  // namespace plat::utils
