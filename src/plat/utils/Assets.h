#pragma once
// The process-wide registry of asset libraries: libraries by name, where the bundles and manifests of
// libraries not yet loaded lie, and lookups of assets by "library:symbol" ids.
#include <vector>

#include "plat/app/EventTypes.h"
#include "runtime/Anon.h"
#include "runtime/Array.h"
#include "runtime/String.h"

namespace plat::app {
class Future;
}

namespace plat::utils {

class AssetCache;
class AssetLibrary;
class Bytes;

class Assets {
public:
    static rt::Ref<AssetCache> cache;
    static rt::Ref<rt::Anon> libraries;     // name -> AssetLibrary
    static rt::Ref<rt::Anon> bundlePaths;   // name -> zip path
    static rt::Ref<rt::Anon> libraryPaths;  // name -> manifest path
    static rt::Ref<app::Event_Void_Void> onChange;
    // The asset folder the player was given (its root path, "./"): every library that `loadLibrary` makes
    // reads its files beneath it, whatever root path a manifest names. Null (the default): a manifest's
    // library reads beneath the folder its manifest lies in, a bundle's beneath the working directory.
    static rt::String folder_;

    static bool exists(const rt::String& id, const rt::String& type);
    // True when the cache holds the id for the type (cache in use), else the library's answer; false
    // without the library.
    static bool isLocal(const rt::String& id, const rt::String& type, bool useCache = true);
    static bool isValidAudio(const rt::Dynamic& value);
    static bool isValidImage(const rt::Dynamic& value);
    static rt::Dynamic getAsset(const rt::String& id, const rt::String& type, bool useCache);
    static rt::Dynamic getAudioBuffer(const rt::String& id, bool useCache = true);
    static rt::Ref<Bytes> getBytes(const rt::String& id);
    static rt::Dynamic getImage(const rt::String& id, bool useCache = true);
    static rt::Dynamic getFont(const rt::String& id, bool useCache = true);
    static rt::String getText(const rt::String& id);
    static rt::String getPath(const rt::String& id);
    static rt::Ref<rt::Array> list(const rt::String& type);
    static rt::Ref<app::Future> loadAsset(const rt::String& id, const rt::String& type, bool useCache);
    static rt::Ref<app::Future> loadAudioBuffer(const rt::String& id, bool useCache = true);
    static rt::Ref<app::Future> loadBytes(const rt::String& id);
    static rt::Ref<app::Future> loadFont(const rt::String& id, bool useCache = true);
    static rt::Ref<app::Future> loadImage(const rt::String& id, bool useCache = true);
    static rt::Ref<app::Future> loadText(const rt::String& id);

    static rt::Ref<AssetLibrary> getLibrary(const rt::String& name);
    static bool hasLibrary(const rt::String& name);
    static rt::Ref<app::Future> loadLibrary(const rt::String& name);
    static void registerLibrary(const rt::String& name, const rt::Ref<AssetLibrary>& library);
    static void unloadLibrary(const rt::String& name);
    static void library_onChange();
    static rt::String libraryNotFound_(const rt::String& name);
    // A library's file that gave no library: the library's name, the file's path and the logged reason,
    // which names the file.
    struct LoadFailure {
        rt::String name, path, reason;
    };
    // Every such failure since the start, in order.
    static const std::vector<LoadFailure>& loadFailures_();

    static void registerClass();

private:
    static bool resolve(const rt::String& id, rt::Ref<AssetLibrary>& library, rt::String& symbol, rt::String& libraryName);
    static void report(const std::string& message);
    // Step 1 of a lookup: true with `hit` set when the cache answers (or the type ends the lookup).
    static bool fromCache(const rt::String& id, const rt::String& type, bool& useCache, rt::Dynamic& hit);
};

}  // namespace plat::utils
