#pragma once
// One named set of assets: for every id its type, file path, size and preload flag, and the decoded
// assets once loaded. Made from a manifest (paths resolved against its root) or from a bundle (every
// asset decoded at once). Each id has one typed entry; by name the library shows the maps of its
// model (`types`, `paths`, `cachedImages`, ...), made from the entries when read.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "plat/app/EventTypes.h"
#include "runtime/Anon.h"
#include "runtime/Array.h"
#include "runtime/String.h"

namespace plat::app {
class Future;
template <class T>
class Promise;
}  // namespace plat::app

namespace rt {
struct ClassInfo;
}

namespace plat::utils {

class AssetBundle;
class AssetManifest;
class Bytes;

// What a library knows of one asset id. Each part is present or absent on its own, as each map of the
// model holds the id or not; a present part may hold null.
struct AssetEntry {
    // The decoded values, one per kind of cache.
    enum Slot : std::uint8_t { CachedBytes, CachedText, CachedImage, CachedFont, CachedAudio, SlotCount };
    rt::String id;
    std::optional<rt::String> type;
    std::optional<rt::String> path;  // resolved against the manifest's root
    std::optional<std::vector<rt::String>> pathGroup;
    // The path as its record wrote it, which a refusal names: `path` from `writtenAt` on, or `writtenPath`
    // where normalising changed the joined text. The group's paths as their record wrote them. A path set
    // otherwise is named whole.
    rt::String writtenPath;
    std::uint32_t writtenAt = 0;
    std::vector<rt::String> writtenGroup;
    rt::String written() const;
    std::optional<int32_t> size;
    std::optional<bool> preload;
    std::optional<const rt::ClassInfo*> classType;  // null when the named class is not registered
    std::array<std::optional<rt::Dynamic>, SlotCount> cached;
};

// The maps of the model, as reflection shows them.
enum class AssetMap : std::uint8_t {
    cachedAudioBuffers, cachedBytes, cachedFonts, cachedImages, cachedText, classTypes, pathGroups, paths,
    preload, sizes, types
};

class AssetLibrary : public rt::Object {
public:
    AssetLibrary();
    ~AssetLibrary() override;

    rt::Ref<app::Event_Void_Void> onChange;
    int32_t assetsLoaded = 0;
    int32_t assetsTotal = 0;
    int32_t bytesLoaded = 0;
    rt::Ref<rt::Anon> bytesLoadedCache;
    int32_t bytesTotal = 0;
    bool loaded = false;
    rt::Ref<app::Promise<rt::Dynamic>> promise;
    // The folder every file of the library is opened beneath (see _internal/AssetFolder.h); "" is the
    // working directory. Set from the manifest, to the working directory for a bundle (the registry sets
    // its asset folder on a bundle's library); null for a library filled by its caller, whose paths are
    // read wherever they lead.
    rt::String folder_;

    // The entries, in the order their ids first came.
    const std::vector<AssetEntry>& entries() const { return entries_; }
    const AssetEntry* find(const rt::String& id) const;
    AssetEntry* find(const rt::String& id);
    // The id's entry, made empty when the library has none.
    AssetEntry& entry(const rt::String& id);
    // A map of the model made from the entries, and the model's map replaced by one.
    rt::Ref<rt::Anon> map(AssetMap which) const;
    void setMap(AssetMap which, const rt::Ref<rt::Anon>& value);

    virtual bool exists(const rt::String& id, const rt::String& type);
    virtual rt::Dynamic getAsset(const rt::String& id, const rt::String& type);
    virtual rt::Dynamic getAudioBuffer(const rt::String& id);
    virtual rt::Ref<Bytes> getBytes(const rt::String& id);
    virtual rt::Dynamic getFont(const rt::String& id);
    virtual rt::Dynamic getImage(const rt::String& id);
    virtual rt::String getPath(const rt::String& id);
    virtual rt::String getText(const rt::String& id);
    virtual bool isLocal(const rt::String& id, const rt::String& type);
    virtual rt::Ref<rt::Array> list(const rt::String& type);
    virtual void unload();

    // Loading: `load` preloads every flagged asset and completes with this library.
    virtual rt::Ref<app::Future> loadAsset(const rt::String& id, const rt::String& type);
    virtual rt::Ref<app::Future> load();
    virtual rt::Ref<app::Future> loadAudioBuffer(const rt::String& id);
    virtual rt::Ref<app::Future> loadBytes(const rt::String& id);
    virtual rt::Ref<app::Future> loadFont(const rt::String& id);
    virtual rt::Ref<app::Future> loadImage(const rt::String& id);
    virtual rt::Ref<app::Future> loadText(const rt::String& id);
    void load_onProgress(const rt::String& id, int32_t bytesLoaded, int32_t bytesTotal);
    void load_onError(const rt::String& id, const rt::Dynamic& error);
    void loadAudioBuffer_onError(const rt::String& id, const rt::Dynamic& error);
    // Completion handlers of `load`: each caches the value (null when it is not of its type) and counts it.
    void loadBytes_onComplete(const rt::String& id, const rt::Dynamic& bytes);
    void loadFont_onComplete(const rt::String& id, const rt::Dynamic& font);
    void loadImage_onComplete(const rt::String& id, const rt::Dynamic& image);
    void loadText_onComplete(const rt::String& id, const rt::Dynamic& text);
    // Also caches the buffer under every id whose path group shares a path with the id's.
    void loadAudioBuffer_onComplete(const rt::String& id, const rt::Dynamic& buffer);
    void assetLoaded_(const rt::String& id);
    static rt::Ref<app::Future> loadFromBytes(const rt::Ref<Bytes>& bytes, const rt::String& rootPath);
    static rt::Ref<app::Future> loadFromFile(const rt::String& path, const rt::String& rootPath);
    static rt::Ref<app::Future> loadFromManifest(const rt::Ref<AssetManifest>& manifest);
    // Both throw "Invalid asset record" for a record the manifest's rules refuse, and `Asset path outside
    // the asset root: "<path>"` for a path (or a manifest root path) that leads out of the library's
    // folder by its text (a bundle's entry names, out of the bundle), before anything is stored.
    virtual void fromManifest_(const rt::Ref<AssetManifest>& manifest);
    void fromBundle_(const rt::Ref<AssetBundle>& bundle, const rt::Ref<AssetManifest>& manifest);
    rt::String resolvePath_(const rt::String& path) const;
    // The text of a file of no record, read beneath the library's folder: `path` joined to `root` and
    // normalised as a record's path is. The future fails with `Asset path outside the asset root:
    // "<path>"` when the path leads out of the folder.
    rt::Ref<app::Future> loadTextIn_(const rt::String& root, const rt::String& path);
    rt::String cacheBreak_(const rt::String& path) const { return path; }

    static rt::Ref<AssetLibrary> fromManifest(const rt::Ref<AssetManifest>& manifest);
    static rt::Ref<AssetLibrary> fromBundle(const rt::Ref<AssetBundle>& bundle);
    static rt::Ref<AssetLibrary> fromBytes(const rt::Ref<Bytes>& bytes, const rt::String& rootPath);
    static rt::Ref<AssetLibrary> fromFile(const rt::String& path, const rt::String& rootPath);

    static void registerClass();

private:
    // The bytes of the entry's file, read beneath the folder: null without a path, for a file that names
    // nothing readable, and for an empty one; throws the refusal for a path that leads out.
    rt::Ref<Bytes> readFile_(const AssetEntry* e) const;
    // Warns from here, so the log names this class.
    static rt::Ref<AssetLibrary> create_(const rt::Ref<AssetManifest>& manifest);
    template <AssetMap M>
    rt::Ref<rt::Anon> mapOf_() const { return map(M); }
    template <AssetMap M>
    void setMapOf_(const rt::Ref<rt::Anon>& value) { setMap(M, value); }

    std::vector<AssetEntry> entries_;
    // Id to position. The index keeps its own copy of each id: a short id lives in place in its
    // String, which moves when entries_ grows, so a view of an entry's id would not stay valid.
    std::unordered_map<rt::String, std::uint32_t> index_;
};

}  // namespace plat::utils
