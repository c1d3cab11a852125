/*
 * Keeps a set of assets by id and hands out their bytes, text, fonts, images and sounds, at once
 * or through futures. A manifest or a bundle fills the entries, and a table keyed by type name
 * decides which getter, loader, handlers and cache slot serve each type. Lookups take a cached
 * value first, then a class instance, and a file last. A preload run starts one loader per flagged
 * entry; the completion handlers store each value and count it until the shared promise completes.
 * The maps that reflection shows are built from the entries on demand.
 */
#include "plat/utils/AssetLibrary.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "plat/app/Promise.h"
#include "plat/graphics/Image.h"
#include "plat/media/AudioBuffer.h"
#include "plat/graphics/HTTPRequest_plat_graphics_Image.h"
#include "plat/media/HTTPRequest_plat_media_AudioBuffer.h"
#include "plat/net/HTTPRequest.h"
#include "plat/text/HTTPRequest_plat_text_Font.h"
#include "plat/text/Font.h"
#include "plat/utils/AssetBundle.h"
#include "plat/utils/AssetManifest.h"
#include "plat/utils/Bytes.h"
#include "plat/utils/Log.h"
#include "plat/utils/_internal/AssetFolder.h"
#include "plat/utils/_internal/AssetRecords.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"
#include "runtime/Registry.h"
#include "runtime/Thrown.h"
#include "runtime/Type.h"

namespace plat::utils {

using _internal::AssetFile;
using _internal::AssetFolder;
using _internal::AssetRecord;

namespace {

// Null stays a null string here instead of turning into some text for null.
rt::String textOf(const rt::Dynamic& v) { return v.isNull() ? rt::String() : v.toString(); }

// Byte counts add declared sizes from the manifest: a sum past the 32-bit range stops at its limit.
int32_t plus(int32_t count, double amount) { return rt::num::truncToInt32(count + amount); }

// Only registered classes of the given family are made by name.
const rt::ClassInfo* classUnder(std::string_view name, const rt::ClassInfo* family) {
    // Both pointers can be null: the name may resolve to nothing, and the family may not be
    // registered.
    const rt::ClassInfo* info = rt::Type::resolveClass(name);
    return info && family && info->isSubclassOf(family) ? info : nullptr;
}

// Bytes, images, audio buffers and fonts are the four families a manifest's class name may belong
// to. Other names give null, which the entry keeps and hasClass later skips.
const rt::ClassInfo* assetClass(std::string_view name) {
    for (const rt::ClassInfo* family : {rt::Registry::classOf<Bytes>(), rt::Registry::classOf<graphics::Image>(),
                                        rt::Registry::classOf<media::AudioBuffer>(),
                                        rt::Registry::classOf<text::Font>()})
        if (const rt::ClassInfo* c = classUnder(name, family)) return c;
    return nullptr;
}

// What the library does for each type name: where a bundle's or `load`'s value is cached, and the
// operations `getAsset`, `loadAsset` and `load` dispatch to (virtual calls, so subclasses see them).
struct TypeHandler {
    // Compared exactly, so the case of a manifest's type name matters.
    std::string_view name;
    // Both sound types use the audio slot, so a buffer cached for one is found for the other.
    AssetEntry::Slot slot;
    rt::Dynamic (*get)(AssetLibrary&, const rt::String&);
    rt::Ref<app::Future> (AssetLibrary::*load)(const rt::String&);
    // Run by `load` when the loader's future completes; it stores the value and then counts the
    // asset.
    void (AssetLibrary::*loaded)(const rt::String&, const rt::Dynamic&);
    // Run by `load` when the loader's future fails; the asset is not counted as loaded.
    void (AssetLibrary::*failed)(const rt::String&, const rt::Dynamic&);
    rt::Dynamic (*decode)(const rt::Ref<Bytes>&);  // a bundle entry's bytes (null when it is missing)
};

using L = AssetLibrary;

rt::Dynamic getSound(L& l, const rt::String& id) { return l.getAudioBuffer(id); }
// Hands null bytes on to the audio decoder, where the font and image rows below answer null
// themselves.
rt::Dynamic decodeSound(const rt::Ref<Bytes>& b) { return rt::Dynamic(media::AudioBuffer::fromBytes(b)); }

// "TEMPLATE" has no row, so getAsset and loadAsset reach their own message for it and `load`
// passes such an entry by. A new row also enters the shared names of typeName, whose array takes
// its size from this table.
const TypeHandler kHandlers[] = {
    {"BINARY", AssetEntry::CachedBytes, [](L& l, const rt::String& id) { return rt::Dynamic(l.getBytes(id)); },
     &L::loadBytes, &L::loadBytes_onComplete, &L::load_onError, [](const rt::Ref<Bytes>& b) { return rt::Dynamic(b); }},
    {"FONT", AssetEntry::CachedFont, [](L& l, const rt::String& id) { return l.getFont(id); }, &L::loadFont,
     &L::loadFont_onComplete, &L::load_onError,
     [](const rt::Ref<Bytes>& b) { return rt::Dynamic(b ? text::Font::fromBytes(b) : nullptr); }},
    {"IMAGE", AssetEntry::CachedImage, [](L& l, const rt::String& id) { return l.getImage(id); }, &L::loadImage,
     &L::loadImage_onComplete, &L::load_onError,
     [](const rt::Ref<Bytes>& b) { return rt::Dynamic(b ? graphics::Image::fromBytes(b) : nullptr); }},
    {"MUSIC", AssetEntry::CachedAudio, getSound, &L::loadAudioBuffer, &L::loadAudioBuffer_onComplete,
     &L::loadAudioBuffer_onError, decodeSound},
    {"SOUND", AssetEntry::CachedAudio, getSound, &L::loadAudioBuffer, &L::loadAudioBuffer_onComplete,
     &L::loadAudioBuffer_onError, decodeSound},
    {"TEXT", AssetEntry::CachedText, [](L& l, const rt::String& id) { return rt::Dynamic(l.getText(id)); },
     &L::loadText, &L::loadText_onComplete, &L::load_onError,
     [](const rt::Ref<Bytes>& b) { return b ? rt::Dynamic(b->getString(0, b->length)) : rt::Dynamic(); }},
};

// Null for a name without a row; each caller has its own answer to that, from an exception to
// storing raw bytes.
const TypeHandler* handlerFor(std::string_view type) {
    for (const TypeHandler& h : kHandlers)
        if (h.name == type) return &h;
    return nullptr;
}

const TypeHandler* handlerFor(const rt::String& type) { return type.isNull() ? nullptr : handlerFor(type.view()); }

// The type names the handlers know, made once: a manifest's records share them.
rt::String typeName(std::string_view type) {
    // Filled on the first call and kept for the life of the program. Its length follows the
    // handler table, so the two cannot drift apart.
    static const std::array<rt::String, std::size(kHandlers)> names = [] {
        std::array<rt::String, std::size(kHandlers)> n;
        for (std::size_t i = 0; i < n.size(); ++i) n[i] = rt::String(kHandlers[i].name);
        return n;
    }();
    for (const rt::String& n : names)
        if (n.view() == type) return n;
    // A type without a handler keeps its own text, so exists can still match it.
    return rt::String(type);
}

// The maps of the model as reflection shows them: each reads and writes one part of the entries.
struct MapView {
    // An empty optional means the id has no key in the map, while a null value means the key is
    // there and holds null. The two must stay apart, since a cached null ends a lookup and an
    // absent one lets it go on.
    std::optional<rt::Dynamic> (*read)(const AssetEntry&);
    // An empty optional takes the part away from the entry.
    void (*write)(AssetEntry&, std::optional<rt::Dynamic>);
};

// One view for each cache slot; values pass through unchanged, whatever their kind.
template <AssetEntry::Slot S>
constexpr MapView cacheView{[](const AssetEntry& e) { return e.cached[S]; },
                            [](AssetEntry& e, std::optional<rt::Dynamic> v) { e.cached[S] = std::move(v); }};

template <class T, std::optional<T> AssetEntry::*Part>
constexpr MapView partView{[](const AssetEntry& e) -> std::optional<rt::Dynamic> {
                               if (!(e.*Part)) return std::nullopt;
                               return rt::toDynamic(*(e.*Part));
                           },
                           [](AssetEntry& e, std::optional<rt::Dynamic> v) {
                               if (!v) return void((e.*Part).reset());
                               // Strings go through textOf so that a null written by name stays a
                               // null string; the other types use the runtime's conversion.
                               if constexpr (std::is_same_v<T, rt::String>) e.*Part = textOf(*v);
                               else e.*Part = rt::fromDynamic<T>(*v);
                           }};

// The class part has three states: absent, present with a class, and present but null for a name
// that resolved to no asset class.
const MapView kClassView{
    [](const AssetEntry& e) -> std::optional<rt::Dynamic> {
        if (!e.classType) return std::nullopt;
        const rt::ClassInfo* c = *e.classType;
        return c ? rt::Dynamic(rt::Ref<rt::Object>(const_cast<rt::ClassInfo*>(c))) : rt::Dynamic();
    },
    [](AssetEntry& e, std::optional<rt::Dynamic> v) {
        if (!v) return void(e.classType.reset());
        // A value that is not a class becomes a null pointer here, so the id keeps its key but
        // offers no class source.
        e.classType = dynamic_cast<const rt::ClassInfo*>(v->asObject());
    }};

// Each read builds a new array, so changing the array does not change the entry; it has to be
// written back through the map.
const MapView kGroupView{
    [](const AssetEntry& e) -> std::optional<rt::Dynamic> {
        if (!e.pathGroup) return std::nullopt;
        auto a = rt::make<rt::Array>();
        for (const rt::String& p : *e.pathGroup) a->push(p);
        return rt::Dynamic(a);
    },
    [](AssetEntry& e, std::optional<rt::Dynamic> v) {
        // The written paths match the group by index. Left over from a manifest, they would put
        // the wrong names on the new group's refusals.
        e.writtenGroup.clear();
        if (!v) return void(e.pathGroup.reset());
        // Made before the value is looked at, so a value that is not an array leaves an empty
        // group, not an absent one.
        e.pathGroup.emplace();
        if (rt::Array* g = v->asArray())
            for (const rt::Dynamic& p : g->items) e.pathGroup->push_back(textOf(p));
    }};

// A path set by name is named whole in a refusal.
const MapView kPathView{partView<rt::String, &AssetEntry::path>.read, [](AssetEntry& e, std::optional<rt::Dynamic> v) {
                            partView<rt::String, &AssetEntry::path>.write(e, std::move(v));
                            // An offset kept from the manifest's root would cut the start off the
                            // new path when `written` takes its end.
                            e.writtenPath = rt::String();
                            e.writtenAt = 0;
                        }};

// In the order of `AssetMap`.
const MapView kMaps[] = {cacheView<AssetEntry::CachedAudio>, cacheView<AssetEntry::CachedBytes>,
                         cacheView<AssetEntry::CachedFont>,  cacheView<AssetEntry::CachedImage>,
                         cacheView<AssetEntry::CachedText>,  kClassView,
                         kGroupView,                         kPathView,
                         partView<bool, &AssetEntry::preload>, partView<int32_t, &AssetEntry::size>,
                         partView<rt::String, &AssetEntry::type>};

rt::String normalised(std::string_view path) { return _internal::normalisedPath(path); }

}  // namespace

// Gives the path as the record wrote it, without storing it twice in the usual case. With root
// "img" the joined prefix "img/" is 4 long, so path "img/a.png" with writtenAt 4 gives "a.png".
// The kept text is used when normalising changed the joined path. The offset is held to the path's
// length because substr throws beyond it; without a path the result is null.
rt::String AssetEntry::written() const {
    if (!writtenPath.isNull() || !path) return writtenPath;
    std::string_view p = path->view();
    return rt::String(p.substr(std::min<std::size_t>(writtenAt, p.size())));
}

AssetLibrary::AssetLibrary() : onChange(rt::make<app::Event_Void_Void>()) {}

AssetLibrary::~AssetLibrary() = default;

// The pointer leads into the entry vector, so it holds only until `entry` adds another id. Code
// that may add entries in between has to look the id up again.
const AssetEntry* AssetLibrary::find(const rt::String& id) const {
    if (id.isNull()) return nullptr;
    auto it = index_.find(id);
    return it == index_.end() ? nullptr : &entries_[it->second];
}

AssetEntry* AssetLibrary::find(const rt::String& id) {
    return const_cast<AssetEntry*>(static_cast<const AssetLibrary*>(this)->find(id));
}

// Finds the entry or adds an empty one at the end; index_ holds positions, so growth of the vector
// does not upset it. A null id is filed under the empty one, although `find` answers null for a
// null id. The reference ends when another entry is added.
AssetEntry& AssetLibrary::entry(const rt::String& id) {
    if (id.isNull()) return entry(rt::String(""));
    auto it = index_.find(id);
    if (it != index_.end()) return entries_[it->second];
    AssetEntry& e = entries_.emplace_back();
    e.id = id;
    index_.emplace(e.id, static_cast<std::uint32_t>(entries_.size() - 1));
    return e;
}

// Builds a new map in entry order, leaving out ids that lack the part. Adding or removing keys in
// the result does not reach the library; only setMap does.
rt::Ref<rt::Anon> AssetLibrary::map(AssetMap which) const {
    const MapView& view = kMaps[static_cast<std::size_t>(which)];
    auto out = rt::make<rt::Anon>();
    for (const AssetEntry& e : entries_)
        if (std::optional<rt::Dynamic> v = view.read(e)) out->set(e.id, std::move(*v));
    return out;
}

void AssetLibrary::setMap(AssetMap which, const rt::Ref<rt::Anon>& value) {
    const MapView& view = kMaps[static_cast<std::size_t>(which)];
    // The part is taken from every entry first, so ids missing from the new map lose it. Their
    // other parts stay, and a null map clears the part for all ids.
    for (AssetEntry& e : entries_) view.write(e, std::nullopt);
    // A name the library does not know yet gets a new entry with just this part. Without a type
    // such an id is still unknown to exists and list.
    if (value)
        for (const rt::Anon::Field& f : value->fields()) view.write(entry(f.name), f.value);
}

// The library class a manifest names, created with its arguments; null (with the warning) when no
// registered library class has that name.
rt::Ref<AssetLibrary> AssetLibrary::create_(const rt::Ref<AssetManifest>& manifest) {
    // A manifest without a library type gets the plain library; the registry is asked only for
    // named ones.
    if (manifest->libraryType.isNull()) return rt::make<AssetLibrary>();
    const rt::ClassInfo* info = classUnder(manifest->libraryType.view(), rt::Registry::classOf<AssetLibrary>());
    rt::Ref<AssetLibrary> library;
    if (info) {
        // The vector must live through createInstance, because the arguments are passed as a
        // pointer into it and a length.
        std::vector<rt::Dynamic> args;
        if (manifest->libraryArgs) args = manifest->libraryArgs->items;
        library = rt::cast<AssetLibrary>(rt::Type::createInstance(info, rt::Args(args.data(), args.size())));
    }
    if (!library) Log::warn(rt::String("Could not find library type: " + manifest->libraryType.str()));
    return library;
}

// Null comes back for a null manifest or an unknown library type, while a refused path throws out
// of this call.
rt::Ref<AssetLibrary> AssetLibrary::fromManifest(const rt::Ref<AssetManifest>& manifest) {
    if (!manifest) return nullptr;
    rt::Ref<AssetLibrary> library = create_(manifest);
    if (library) library->fromManifest_(manifest);
    return library;
}

rt::Ref<AssetLibrary> AssetLibrary::fromBundle(const rt::Ref<AssetBundle>& bundle) {
    if (!bundle) return nullptr;
    // An entry of this name makes its manifest decide ids and types. Without one, each archive
    // entry becomes a binary asset under its own name.
    if (bundle->data->has("library.json")) {
        // No root is given, since the records' paths have to equal the archive's entry names.
        auto manifest = AssetManifest::fromBytes(bundle->data->get("library.json").as<Bytes>(), rt::String());
        if (!manifest) return nullptr;
        rt::Ref<AssetLibrary> library = create_(manifest);
        if (library) library->fromBundle_(bundle, manifest);
        return library;
    }
    auto library = rt::make<AssetLibrary>();
    library->fromBundle_(bundle, nullptr);
    return library;
}

// A manifest that could not be read passes through fromManifest as null, so the result is null as
// well.
rt::Ref<AssetLibrary> AssetLibrary::fromBytes(const rt::Ref<Bytes>& bytes, const rt::String& rootPath) {
    return fromManifest(AssetManifest::fromBytes(bytes, rootPath));
}

rt::Ref<AssetLibrary> AssetLibrary::fromFile(const rt::String& path, const rt::String& rootPath) {
    return fromManifest(AssetManifest::fromFile(path, rootPath));
}

void AssetLibrary::fromManifest_(const rt::Ref<AssetManifest>& manifest) {
    std::vector<AssetRecord> records = manifest->records_();
    // Every path is resolved and checked before anything is stored, so a refused manifest changes nothing.
    // The folder is the one the caller gave; without one, the manifest's own root is all there is.
    const rt::String& root = manifest->rootPath;
    // An empty folder is still a folder: folder_ must not stay null here, because null makes the
    // readers take paths as given, without the check of fileIn.
    const rt::String folder = !manifest->folder_.isNull() ? manifest->folder_ : root.isNull() ? rt::String("") : root;
    const AssetFolder within(folder.view());
    // The root may lie beneath the folder, never above it. An absolute root of the manifest's own, joined
    // beneath the caller's, would be read beneath it rather than where the manifest meant.
    const rt::String& own = manifest->ownRootPath_;
    // A root that differs from the manifest's own one was joined to something; an own root in
    // absolute form is then refused by leaving the depth empty.
    const bool joinedAbsolute = !own.isNull() && root != own && (own.view().starts_with('/') || own.view().starts_with('\\'));
    const std::optional<int> depth = joinedAbsolute ? std::nullopt : within.depthOf(root.isNull() ? std::string_view() : root.view());
    // Names the root as the manifest wrote it when there is one, not the joined form.
    if (!depth) _internal::refuseAssetPath(own.isNull() ? root.view() : own.view());
    // One text buffer serves all paths: it begins with the root and a slash, and prefix is the
    // length to cut it back to.
    std::string joined = root.isNull() || root.empty() ? std::string() : root.str() + "/";
    const std::size_t prefix = joined.size();
    // The path joined to the root and normalised; it keeps the written path apart only when normalising
    // changed the joined text (the written path is the joined one's end otherwise).
    auto resolved = [&](std::string_view path, rt::String& written) {
        // The check uses the path as written, along with the root's depth, and comes before the
        // join.
        if (!within.holds(path, *depth)) _internal::refuseAssetPath(path);
        // Drops the path of the call before, so "img/a.png" becomes "img/" again and then
        // "img/b.png".
        joined.resize(prefix);
        joined.append(path);
        rt::String r = normalised(joined);
        if (r.view() != joined) written = rt::String(path);
        return r;
    };
    std::vector<rt::String> paths(records.size()), written(records.size());
    std::vector<std::vector<rt::String>> groups(records.size());
    // Only filled because resolved needs a place for it; the groups take their written paths
    // straight from the records further down.
    rt::String groupWritten;  // a group keeps every written path
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].has(AssetRecord::Path)) paths[i] = resolved(records[i].path, written[i]);
        for (std::string_view p : records[i].pathGroup) groups[i].push_back(resolved(p, groupWritten));
    }
    // From here on the library changes; everything above works on local data.
    folder_ = folder;
    // Room for one new entry per record, so neither container has to grow inside the loop.
    entries_.reserve(entries_.size() + records.size());
    index_.reserve(entries_.size() + records.size());
    // One position per record, not per entry, which lets the total below see a repeated id once
    // for each of its records.
    std::vector<std::uint32_t> at(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const AssetRecord& r = records[i];
        AssetEntry& e = entry(rt::String(r.id));
        at[i] = static_cast<std::uint32_t>(&e - entries_.data());
        // Path, group, preload flag and class are only written when the record has them, so a
        // later record with the same id keeps the earlier ones. Size and type are overwritten by
        // each record.
        if (r.has(AssetRecord::Path)) {
            e.path = std::move(paths[i]);
            e.writtenPath = std::move(written[i]);
            // Right for an unchanged joined path, whose written part starts after the root; a
            // changed one has its written text kept beside it.
            e.writtenAt = static_cast<std::uint32_t>(prefix);
        }
        if (r.has(AssetRecord::PathGroup)) {
            e.pathGroup = std::move(groups[i]);
            e.writtenGroup.assign(r.pathGroup.begin(), r.pathGroup.end());
        }
        // Declared sizes count from manifest version 2 on. Otherwise each asset weighs 100, so
        // progress moves in equal steps: four preloaded assets give a total of 400.
        e.size = manifest->version >= 2 && r.has(AssetRecord::Size) ? rt::Dynamic(r.size).toInt() : 100;
        // A record without a type stores a null type, not an absent one. The id then shows in list
        // and in exists without a type, but has no handler, so `load` passes it by.
        e.type = r.has(AssetRecord::Type) ? typeName(r.type) : rt::String();
        if (r.has(AssetRecord::Preload)) e.preload = r.preload;
        if (r.has(AssetRecord::ClassName)) e.classType = assetClass(r.className);
    }
    // A record whose id repeats an earlier one counts once per record.
    bytesTotal = 0;
    // Runs after all records are stored, so it adds the sizes and flags the entries ended up with.
    // Assets without the preload flag stay out, as `load` does not request them.
    for (std::uint32_t i : at)
        if (const AssetEntry& e = entries_[i]; e.preload.value_or(false) && e.size) bytesTotal = plus(bytesTotal, *e.size);
}

void AssetLibrary::fromBundle_(const rt::Ref<AssetBundle>& bundle, const rt::Ref<AssetManifest>& manifest) {
    // Empty but not null, so a path written into the library later goes through fileIn before it
    // is read.
    folder_ = rt::String("");
    if (!manifest) {
        // A name listed twice finds its entry again the second time, so it still makes one asset.
        for (int32_t i = 0; i < bundle->paths->length(); ++i) {
            rt::String name = bundle->paths->get(i).toString();
            AssetEntry& e = entry(name);
            e.cached[AssetEntry::CachedBytes] = bundle->data->get(name.view());
            e.type = typeName("BINARY");
        }
        return;
    }
    std::vector<AssetRecord> records = manifest->records_();
    // Entry names are looked up as the archive stores them; none may climb out of the bundle.
    const AssetFolder bundle_(std::string_view{});
    // All paths are checked before the first entry is stored, group paths too, although only the
    // single path is read below.
    for (const AssetRecord& r : records) {
        if (r.has(AssetRecord::Path) && !bundle_.holds(r.path, 0)) _internal::refuseAssetPath(r.path);
        for (std::string_view p : r.pathGroup)
            if (!bundle_.holds(p, 0)) _internal::refuseAssetPath(p);
    }
    // Preload flags, sizes and paths are not taken over: the values are already in memory, so
    // `load` has nothing to request for them.
    for (const AssetRecord& r : records) {
        // A record without a path, or one naming no archive entry, goes on with null bytes.
        rt::Ref<Bytes> data = r.has(AssetRecord::Path) ? bundle->data->get(r.path).as<Bytes>() : nullptr;
        rt::Dynamic value;
        AssetEntry::Slot slot = AssetEntry::CachedBytes;
        rt::String type = typeName(r.has(AssetRecord::Type) ? r.type : "BINARY");
        // A type without a handler keeps its name but gets the raw bytes in the bytes slot; a
        // record without a type becomes "BINARY".
        if (const TypeHandler* h = r.has(AssetRecord::Type) ? handlerFor(r.type) : nullptr) {
            value = h->decode(data);
            slot = h->slot;
        } else {
            value = rt::Dynamic(data);
        }
        AssetEntry& e = entry(rt::String(r.id));
        // Stored even when null, so a missing or undecodable entry answers null from the cache and
        // no file is tried for it.
        e.cached[slot] = std::move(value);
        e.type = std::move(type);
    }
}

rt::String AssetLibrary::resolvePath_(const rt::String& input) const {
    return input.isNull() ? input : normalised(input.view());
}

// Decides by the stored type, without looking at the content. An asset stored as "MUSIC" exists as
// "SOUND" too, each typed id exists as "BINARY", and a "BINARY" one also as "TEXT"; an "IMAGE"
// asked for as "FONT" does not.
bool AssetLibrary::exists(const rt::String& id, const rt::String& type) {
    const AssetEntry* e = find(id);
    if (!e || !e->type) return false;
    const rt::String& t = *e->type;
    if (!type.isNull() && type == t) return true;
    bool sound = t == "MUSIC" || t == "SOUND";
    if ((type == "SOUND" || type == "MUSIC") && sound) return true;
    if (type.isNull() || type == "BINARY") return true;
    return t == "BINARY" && type == "TEXT";
}

// The table's getters call back into this object, so the result is that of the getter for the
// type. A type without a handler throws, with a message of its own for templates.
rt::Dynamic AssetLibrary::getAsset(const rt::String& id, const rt::String& type) {
    if (const TypeHandler* h = handlerFor(type)) return h->get(*this, id);
    if (type == "TEMPLATE") rt::throwValue(rt::String("Not sure how to get template: " + id.str()));
    rt::throwValue(rt::String("Unknown asset type: " + (type.isNull() ? std::string("null") : type.str())));
}

namespace {

// The value cached for the id in a slot, when there is one (null may be cached).
const std::optional<rt::Dynamic>& cachedOf(const AssetEntry* e, AssetEntry::Slot slot) {
    // Returned by reference when there is no entry or no entry to look in, so it has to outlive
    // the call.
    static const std::optional<rt::Dynamic> none;
    return e ? e->cached[slot] : none;
}

// A class source: an id whose "className" named no asset class holds null and is skipped.
bool hasClass(const AssetEntry* e) { return e && e->classType && *e->classType; }

// Makes a new instance at each call. The getters do not cache it; only the completion handlers of
// `load` do.
rt::Dynamic instanceOf(const AssetEntry* e) { return rt::Dynamic(rt::Type::createInstance(*e->classType)); }

bool hasPath(const AssetEntry* e) { return e && e->path; }

// The file a path of the library names, beneath its folder; throws the refusal when its text leads out.
// A refusal names the path as its record wrote it, or as it is.
AssetFile fileIn(const rt::String& folder, const rt::String& path, const rt::String& written) {
    const rt::String& name = written.isNull() ? path : written;
    std::optional<AssetFile> file = AssetFolder(folder.view()).file(path.view(), name);
    if (!file) _internal::refuseAssetPath(name.view());
    return std::move(*file);
}

// A load of a library file through a request of class R, which reads it beneath the folder on the file
// worker (and fails with the refusal when it leads out); the refusal of its text comes as a failed future.
template <class R>
rt::Ref<app::Future> requestIn(const rt::String& folder, const rt::String& path, const rt::String& written) {
    auto request = rt::make<R>();
    // Without a folder the caller filled the library itself, and its paths are used as they stand.
    if (folder.isNull()) return request->load(path);
    try {
        request->assetFile_ = std::make_shared<const AssetFile>(fileIn(folder, path, written));
    } catch (...) {
        return app::Future::withError(app::caughtValue_());
    }
    return request->load(path);
}

// A decoded file as its type's loader from a path gives it: a file that does not decode fails with the
// empty text.
template <class T>
rt::Ref<app::Future> decodedOnly(const rt::Ref<app::Future>& loaded) {
    return loaded->then([](rt::Dynamic v) {
        // The empty text matters to load_onError, which then leaves out the colon and the reason
        // after the asset's name.
        return v.as<T>() ? app::Future::withValue(v) : app::Future::withError(rt::Dynamic(rt::String("")));
    });
}

// A checked conversion: null stays null; another kind of object is a type error.
template <class T>
rt::Ref<T> checked(const rt::Dynamic& v) {
    // Null is let through as a valid result, so only an object of the wrong class throws.
    if (v.isNull()) return nullptr;
    auto t = v.as<T>();
    if (!t) rt::throwValue(rt::String("Type error"));
    return t;
}

// The sound of a class instance: an audio buffer as it is, bytes decoded; anything else is a type error.
rt::Ref<media::AudioBuffer> soundOf(const rt::Dynamic& instance) {
    if (auto buffer = instance.as<media::AudioBuffer>()) return buffer;
    return media::AudioBuffer::fromBytes(checked<Bytes>(instance));
}

}  // namespace

// Looks in the cache, then at the class, then at the file. A decoded file is not cached here, so
// each call reads and decodes again until `load` or a caller fills the slot. A cached null counts
// as an answer.
rt::Dynamic AssetLibrary::getAudioBuffer(const rt::String& id) {
    const AssetEntry* e = find(id);
    if (const auto& c = cachedOf(e, AssetEntry::CachedAudio)) return *c;
    if (hasClass(e)) return rt::Dynamic(soundOf(instanceOf(e)));
    return rt::Dynamic(media::AudioBuffer::fromBytes(readFile_(e)));
}

rt::Ref<Bytes> AssetLibrary::getBytes(const rt::String& id) {
    AssetEntry* e = find(id);
    if (const auto& c = cachedOf(e, AssetEntry::CachedBytes)) return c->as<Bytes>();
    // Text stands in for missing bytes, so an asset held only as text can still be read as binary.
    if (const auto& t = cachedOf(e, AssetEntry::CachedText)) {
        auto b = t->isNull() ? nullptr : Bytes::ofString(t->toString());
        // Keeps the conversion for the next call. The entry exists at this point, since its text
        // slot had a value.
        e->cached[AssetEntry::CachedBytes] = rt::Dynamic(b);
        return b;
    }
    // A class that gives something other than bytes throws the type error; null passes.
    if (hasClass(e)) return checked<Bytes>(instanceOf(e));
    return readFile_(e);
}

// Same order of sources as the audio getter, but an instance has to be a font itself; bytes from a
// class are not decoded.
rt::Dynamic AssetLibrary::getFont(const rt::String& id) {
    const AssetEntry* e = find(id);
    if (const auto& c = cachedOf(e, AssetEntry::CachedFont)) return *c;
    if (hasClass(e)) return rt::Dynamic(checked<text::Font>(instanceOf(e)));
    return rt::Dynamic(text::Font::fromBytes(readFile_(e)));
}

// As for fonts, an instance of another class throws. Bytes in the cache are not decoded here;
// loadImage does that.
rt::Dynamic AssetLibrary::getImage(const rt::String& id) {
    const AssetEntry* e = find(id);
    if (const auto& c = cachedOf(e, AssetEntry::CachedImage)) return *c;
    if (hasClass(e)) return rt::Dynamic(checked<graphics::Image>(instanceOf(e)));
    return rt::Dynamic(graphics::Image::fromBytes(readFile_(e)));
}

// Null when the entry is missing or has no path. Without a folder the path is read as given,
// otherwise through fileIn, which throws the refusal for a path that leads out.
rt::Ref<Bytes> AssetLibrary::readFile_(const AssetEntry* e) const {
    if (!hasPath(e)) return nullptr;
    if (folder_.isNull()) return Bytes::fromFile(*e->path);
    return _internal::readAssetFile(fileIn(folder_, *e->path, e->written()));
}

// The single path wins over the group, of which only the first path is given. For a manifest's
// asset it is the normalised path with the root joined, not the text of the record.
rt::String AssetLibrary::getPath(const rt::String& id) {
    const AssetEntry* e = find(id);
    if (e && e->path) return *e->path;
    if (e && e->pathGroup) return e->pathGroup->empty() ? rt::String() : e->pathGroup->front();
    return rt::String();
}

// A cached null text gives a null string and ends the lookup. Text made from bytes is not cached
// here, while loadText does keep it.
rt::String AssetLibrary::getText(const rt::String& id) {
    if (const auto& c = cachedOf(find(id), AssetEntry::CachedText)) return textOf(*c);
    rt::Ref<Bytes> b = getBytes(id);
    return b ? b->getString(0, b->length) : rt::String();
}

// True for any id and type, even an unknown one, because the getters here answer without a prior
// load.
bool AssetLibrary::isLocal(const rt::String&, const rt::String&) { return true; }

// Ids come in the order they were first added, and entries without a stored type are left out.
rt::Ref<rt::Array> AssetLibrary::list(const rt::String& type) {
    auto out = rt::make<rt::Array>();
    std::vector<rt::String> ids;
    for (const AssetEntry& e : entries_)
        if (e.type) ids.push_back(e.id);
    // `exists` is virtual and may look at anything: the ids are taken first.
    for (const rt::String& id : ids)
        if (type.isNull() || exists(id, type)) out->push(id);
    return out;
}

void AssetLibrary::unload() {}

namespace {

// Runs `step` on the value, failing the returned future with whatever it throws.
template <class F>
rt::Ref<app::Future> chain(const rt::Ref<app::Future>& f, F step) {
    return f->then([step](rt::Dynamic v) -> rt::Ref<app::Future> {
        // Filling a library from a manifest can throw a refusal; caught here, it reaches the
        // caller as the future's error.
        try {
            return step(v);
        } catch (...) {
            return app::Future::withError(app::caughtValue_());
        }
    });
}

rt::String typeText(const AssetEntry* e) {
    return rt::String(e && e->type && !e->type->isNull() ? e->type->str() : std::string("null"));
}

}  // namespace

// A type without a handler throws at once and does not come back as a failed future, so callers
// have to expect both.
rt::Ref<app::Future> AssetLibrary::loadAsset(const rt::String& id, const rt::String& type) {
    if (const TypeHandler* h = handlerFor(type)) return (this->*h->load)(id);
    if (type == "TEMPLATE") rt::throwValue(rt::String("Not sure how to load template: " + id.str()));
    rt::throwValue(rt::String("Unknown asset type: " + (type.isNull() ? std::string("null") : type.str())));
}

// Tries the cache, a class instance, the path group and last the single path. A class instance of
// the wrong kind throws from here; `load` turns that into a failed asset.
rt::Ref<app::Future> AssetLibrary::loadAudioBuffer(const rt::String& id) {
    const AssetEntry* e = find(id);
    if (const auto& c = cachedOf(e, AssetEntry::CachedAudio)) return app::Future::withValue(*c);
    if (hasClass(e)) return app::Future::withValue(rt::Dynamic(soundOf(instanceOf(e))));
    // Without a folder the audio loader gets the whole group and chooses among its files itself.
    if (e && e->pathGroup && folder_.isNull()) return media::AudioBuffer::loadFromFiles(*e->pathGroup);
    if (e && e->pathGroup) {
        // The first path of the group whose file decodes, read and decoded on the futures' worker.
        std::vector<AssetFile> files;
        try {
            // All paths are checked before any file is read, so one refused path fails the group
            // even if an earlier file would decode. A group set by name has no written texts, and
            // its paths are then named as they are.
            for (std::size_t i = 0; i < e->pathGroup->size(); ++i)
                files.push_back(fileIn(folder_, (*e->pathGroup)[i],
                                       i < e->writtenGroup.size() ? e->writtenGroup[i] : rt::String()));
        } catch (...) {
            return app::Future::withError(app::caughtValue_());
        }
        // The files are captured by value because the work outlives this call; it touches neither
        // the library nor its entries.
        return rt::make<app::Future>(app::Future::Work([files] {
            for (const AssetFile& file : files)
                if (auto buffer = media::AudioBuffer::fromBytes(_internal::readAssetFile(file))) return rt::Dynamic(buffer);
            // When no file of the group decodes the future completes with null, whereas the single
            // path below fails.
            return rt::Dynamic();
        }), true);
    }
    // Without a path the loader is given a null one, so a missing source is reported by the
    // loader's own future.
    if (!hasPath(e)) return media::AudioBuffer::loadFromFile(rt::String());
    return decodedOnly<media::AudioBuffer>(
        requestIn<net::HTTPRequest_plat_media_AudioBuffer>(folder_, *e->path, e->written()));
}

rt::Ref<app::Future> AssetLibrary::loadBytes(const rt::String& id) {
    const AssetEntry* e = find(id);
    if (const auto& c = cachedOf(e, AssetEntry::CachedBytes)) return app::Future::withValue(*c);
    // The instance is passed on unchecked; under `load`, loadBytes_onComplete stores null for one
    // that is not bytes.
    if (hasClass(e)) return app::Future::withValue(instanceOf(e));
    if (!hasPath(e)) return Bytes::loadFromFile(rt::String());
    return requestIn<net::HTTPRequest_plat_utils_Bytes>(folder_, *e->path, e->written());
}

rt::Ref<app::Future> AssetLibrary::loadFont(const rt::String& id) {
    const AssetEntry* e = find(id);
    if (const auto& c = cachedOf(e, AssetEntry::CachedFont)) return app::Future::withValue(*c);
    // An instance that is not a font becomes null here, where getFont would throw.
    if (hasClass(e)) return app::Future::withValue(rt::Dynamic(instanceOf(e).as<text::Font>()));
    if (!hasPath(e)) return text::Font::loadFromFile(rt::String());
    return decodedOnly<text::Font>(requestIn<net::HTTPRequest_plat_text_Font>(folder_, *e->path, e->written()));
}

rt::Ref<app::Future> AssetLibrary::loadImage(const rt::String& id) {
    const AssetEntry* e = find(id);
    if (const auto& c = cachedOf(e, AssetEntry::CachedImage)) return app::Future::withValue(*c);
    if (hasClass(e)) return app::Future::withValue(instanceOf(e));
    if (const auto& bytes = cachedOf(e, AssetEntry::CachedBytes)) {
        // Decoded on the worker pool; the image then takes the bytes' place in the caches.
        rt::Ref<AssetLibrary> self(this);
        return chain(graphics::Image::loadFromBytes(bytes->as<Bytes>()), [self, id](const rt::Dynamic& image) {
            // Looked up again by id: entries may have been added while the image was decoding,
            // which would leave the earlier pointer behind.
            AssetEntry& mine = self->entry(id);
            // After this, getBytes no longer finds the bytes in their slot and turns to the
            // entry's other sources.
            mine.cached[AssetEntry::CachedBytes].reset();
            mine.cached[AssetEntry::CachedImage] = image;
            return app::Future::withValue(image);
        });
    }
    if (!hasPath(e)) return graphics::Image::loadFromFile(rt::String());
    return decodedOnly<graphics::Image>(
        requestIn<net::HTTPRequest_plat_graphics_Image>(folder_, *e->path, e->written()));
}

rt::Ref<app::Future> AssetLibrary::loadText(const rt::String& id) {
    const AssetEntry* e = find(id);
    if (const auto& c = cachedOf(e, AssetEntry::CachedText)) return app::Future::withValue(*c);
    // These sources need no file, so the text is made right away through getBytes, which can throw
    // for a class of the wrong kind.
    if (cachedOf(e, AssetEntry::CachedBytes) || hasClass(e)) {
        rt::Ref<Bytes> b = getBytes(id);
        if (!b) return app::Future::withValue(rt::Dynamic());
        rt::String t = b->getString(0, b->length);
        // Kept so that later calls to getText and loadText skip the conversion. The bytes stay
        // cached as well.
        entry(id).cached[AssetEntry::CachedText] = rt::Dynamic(t);
        return app::Future::withValue(t);
    }
    if (!hasPath(e)) return rt::make<net::HTTPRequest_String>()->load(rt::String());
    return requestIn<net::HTTPRequest_String>(folder_, *e->path, e->written());
}

rt::Ref<app::Future> AssetLibrary::loadTextIn_(const rt::String& root, const rt::String& path) {
    // A library filled by its caller reads such a file beneath its root.
    const rt::String folder = !folder_.isNull() ? folder_ : root.isNull() ? rt::String("") : root;
    const AssetFolder within(folder.view());
    // The root is joined to the path much as a manifest's root is: root "data" and path "a.json"
    // load "data/a.json".
    const std::string base = root.isNull() ? std::string() : root.str();
    const std::string written = path.isNull() ? std::string() : path.str();
    std::optional<int> depth = within.depthOf(base);
    // A refusal comes as a failed future that names the path as written, not the joined one.
    if (!depth || !within.holds(written, *depth)) return app::Future::withError(_internal::assetPathRefusal(written));
    rt::String resolved = normalised(base.empty() ? written : base + "/" + written);
    return requestIn<net::HTTPRequest_String>(folder, resolved, rt::String(written));
}

// The first call starts the loaders, and calls made while they run share its future. Once all is
// loaded, a call gets a completed future that holds the library.
rt::Ref<app::Future> AssetLibrary::load() {
    if (loaded) return app::Future::withValue(rt::Dynamic(rt::Ref<AssetLibrary>(this)));
    if (!promise) {
        promise = rt::make<app::Promise<rt::Dynamic>>();
        rt::Ref<app::Future> future = promise->future;  // the promise is let go once it completes
        bytesLoadedCache = rt::make<rt::Anon>();
        assetsLoaded = 0;
        // Starts at 1 for the walk over the ids itself. Otherwise an asset that completes at once
        // could bring the counts level and finish the library before the next one is started.
        assetsTotal = 1;
        rt::Ref<AssetLibrary> self(this);
        // Copied before any loader runs, because loaders can add or change entries and would upset
        // a walk over the vector.
        std::vector<rt::String> ids;
        for (const AssetEntry& e : entries_)
            if (e.preload.value_or(false)) ids.push_back(e.id);
        for (const rt::String& id : ids) {
            const AssetEntry* e = find(id);
            Log::verbose(rt::String("Preloading asset: " + id.str() + " [" + typeText(e).str() + "]"));
            // The type is read again for each id, since an earlier loader may have changed the
            // entry.
            const TypeHandler* h = e && e->type ? handlerFor(*e->type) : nullptr;
            if (!h) continue;  // no type, or one `load` does not load
            ++assetsTotal;
            rt::Ref<app::Future> f;
            try {
                f = (this->*h->load)(id);
            } catch (...) {
                // A loader that throws (a class instance of the wrong type) fails its asset like a failed
                // read, so the library's future settles instead of staying pending for ever.
                f = app::Future::withError(app::caughtValue_());
            }
            f->onProgress([self, id](int32_t a, int32_t b) { self->load_onProgress(id, a, b); });
            // A failed asset never reaches assetLoaded_, so the counts stay apart. The promise
            // stays in place, and later calls to `load` get the same future.
            f->onError([self, id, h](rt::Dynamic err) { (self.get()->*h->failed)(id, err); });
            f->onComplete([self, id, h](rt::Dynamic v) { (self.get()->*h->loaded)(id, v); });
        }
        // Counts off the extra step. With nothing to preload this makes 1 of 1, finishes the
        // library here and empties `promise`, which is why the future was taken beforehand.
        assetLoaded_(rt::String());
        return future;
    }
    return promise->future;
}

// A value not of the handler's type is stored as null.
void AssetLibrary::loadBytes_onComplete(const rt::String& id, const rt::Dynamic& bytes) {
    // Stored before the asset is counted, as in the handlers below: counting the last one
    // completes the library's future, whose listeners may ask for this very value.
    entry(id).cached[AssetEntry::CachedBytes] = rt::Dynamic(bytes.as<Bytes>());
    assetLoaded_(id);
}

void AssetLibrary::loadFont_onComplete(const rt::String& id, const rt::Dynamic& font) {
    entry(id).cached[AssetEntry::CachedFont] = rt::Dynamic(font.as<text::Font>());
    assetLoaded_(id);
}

void AssetLibrary::loadImage_onComplete(const rt::String& id, const rt::Dynamic& image) {
    entry(id).cached[AssetEntry::CachedImage] = rt::Dynamic(image.as<graphics::Image>());
    assetLoaded_(id);
}

void AssetLibrary::loadText_onComplete(const rt::String& id, const rt::Dynamic& text) {
    // Tested by kind instead of converted, so a value that is not a string is stored as null and
    // not as its text.
    entry(id).cached[AssetEntry::CachedText] = text.isString() ? text : rt::Dynamic();
    assetLoaded_(id);
}

// The buffer is cached for the id and for every other id whose path group shares a path with it.
void AssetLibrary::loadAudioBuffer_onComplete(const rt::String& id, const rt::Dynamic& value) {
    // Null when the value is no audio buffer, and the null is then shared with the related ids
    // too.
    rt::Dynamic buffer(value.as<media::AudioBuffer>());
    AssetEntry& mine = entry(id);
    mine.cached[AssetEntry::CachedAudio] = buffer;
    if (mine.pathGroup) {
        const std::vector<rt::String>& group = *mine.pathGroup;
        for (AssetEntry& other : entries_) {
            if (&other == &mine || !other.pathGroup) continue;
            // One common path is enough. With "song" on ["a.ogg", "a.mp3"] and "theme" on
            // ["a.mp3"], loading either one fills both. An id filled this way before its own
            // loader starts is answered from the cache.
            bool shared = std::any_of(group.begin(), group.end(), [&](const rt::String& p) {
                return std::find(other.pathGroup->begin(), other.pathGroup->end(), p) != other.pathGroup->end();
            });
            if (shared) other.cached[AssetEntry::CachedAudio] = buffer;
        }
    }
    assetLoaded_(id);
}

void AssetLibrary::loadAudioBuffer_onError(const rt::String& id, const rt::Dynamic& error) { load_onError(id, error); }

// Called with an id by the completion handlers and with null by `load` for its extra step, which
// adds to the count but not to the bytes.
void AssetLibrary::assetLoaded_(const rt::String& id) {
    ++assetsLoaded;
    if (!id.isNull()) {
        const AssetEntry* e = find(id);
        // Both numbers are lowered by one to hide the extra step: with three assets the total is
        // 4, and the first to finish after the walk shows 1/3.
        Log::verbose(rt::String("Loaded asset: " + id.str() + " [" + typeText(e).str() + "] (" +
                                std::to_string(assetsLoaded - 1) + "/" + std::to_string(assetsTotal - 1) + ")"));
        int32_t size = e && e->size ? *e->size : 0;
        if (!bytesLoadedCache) bytesLoadedCache = rt::make<rt::Anon>();  // a handler called by name before `load`
        // Adds just what progress has not counted yet. For a size of 100 with 60 already seen it
        // adds 40, with nothing seen the full 100, and with 100 or more seen nothing.
        if (!bytesLoadedCache->has(id.view())) bytesLoaded = plus(bytesLoaded, size);
        else if (int32_t seen = bytesLoadedCache->get(id.view()).toInt(); seen < size)
            bytesLoaded = plus(bytesLoaded, double(size) - seen);
        // Remembers the full size, so a second completion of the same id adds no bytes.
        bytesLoadedCache->set(id, size);
    }
    if (!promise) return;  // finished already
    if (assetsLoaded < assetsTotal) {
        promise->progress(bytesLoaded, bytesTotal);
    } else {
        // Set before the promise is completed: a listener that calls `load` again finds `promise`
        // empty, and without this flag it would start the whole run anew.
        loaded = true;
        // The finished promise is let go: its future holds this library as its value, and later
        // loads answer from `loaded`.
        rt::Ref<app::Promise<rt::Dynamic>> finished = std::move(promise);
        // Reports the total on both sides, so the last progress is complete even when the counted
        // bytes differ from the declared sizes.
        finished->progress(bytesTotal, bytesTotal);
        finished->complete(rt::Dynamic(rt::Ref<AssetLibrary>(this)));
    }
}

void AssetLibrary::load_onProgress(const rt::String& id, int32_t done, int32_t total) {
    // A report without bytes says nothing new, and one that comes after the library has finished
    // has no promise to go to.
    if (done <= 0 || !promise) return;
    const AssetEntry* e = find(id);
    bool sized = e && e->size;
    int32_t size = sized ? *e->size : 0;
    int32_t count;
    // Scales the declared size by the share read, held at 1: size 200 with 50 of 100 read counts
    // 100. An entry without a size counts 0 here.
    if (total > 0) count = static_cast<int32_t>(std::floor(size * std::min(1.0, static_cast<double>(done) / total)));
    else count = sized && done > size ? size : done;
    if (bytesLoadedCache->has(id.view())) {
        int32_t seen = bytesLoadedCache->get(id.view()).toInt();
        // Adds the difference to the last report, which may be negative when a loader reports less
        // than before. The subtraction is done in double, so it cannot overflow before `plus`
        // limits the sum.
        if (seen != count) bytesLoaded = plus(bytesLoaded, double(count) - seen);
    } else bytesLoaded = plus(bytesLoaded, count);
    bytesLoadedCache->set(id, count);
    promise->progress(bytesLoaded, bytesTotal);
}

void AssetLibrary::load_onError(const rt::String& id, const rt::Dynamic& error) {
    std::string text = error.isNull() ? std::string() : error.toString().str();
    std::string message = "Error loading asset \"" + id.str() + "\"";
    // A file that did not decode fails with an empty text, so its message ends after the asset's
    // name.
    if (!text.empty()) message += ": " + text;
    // Once the library has finished there is no promise, and the error goes no further.
    if (promise) promise->error(rt::String(message));
}

// A null manifest and an unknown library type both give this failed future. A refused path throws
// instead, which the two loaders below turn into a failed future through `chain`.
rt::Ref<app::Future> AssetLibrary::loadFromManifest(const rt::Ref<AssetManifest>& manifest) {
    rt::Ref<AssetLibrary> library = fromManifest(manifest);
    if (!library) return app::Future::withError(rt::String("Could not load asset manifest"));
    return library->load();
}

rt::Ref<app::Future> AssetLibrary::loadFromBytes(const rt::Ref<Bytes>& bytes, const rt::String& rootPath) {
    return chain(AssetManifest::loadFromBytes(bytes, rootPath),
                 [](const rt::Dynamic& v) { return loadFromManifest(v.as<AssetManifest>()); });
}

rt::Ref<app::Future> AssetLibrary::loadFromFile(const rt::String& path, const rt::String& rootPath) {
    rt::Ref<app::Future> f = AssetManifest::loadFromFile(path, rootPath);
    // The manifest loader may return no future at all, and `chain` would call into a null one.
    if (!f) return app::Future::withError(rt::String("Could not load asset manifest"));
    return chain(f, [](const rt::Dynamic& v) { return loadFromManifest(v.as<AssetManifest>()); });
}

// The per-id maps are properties because no such maps are stored: reading one builds it from the
// entries, and assigning one writes it back. A script that changes a map it has read must assign
// it again for the library to see the change. Names with two leading underscores stand for the
// methods that end in an underscore here.
void AssetLibrary::registerClass() {
    using L = AssetLibrary;
    rt::ClassBuilder<L>("plat.utils.AssetLibrary")
        .constructor<>()
        .field("onChange", &L::onChange)
        .field("assetsLoaded", &L::assetsLoaded)
        .field("assetsTotal", &L::assetsTotal)
        .field("bytesLoaded", &L::bytesLoaded)
        .field("bytesLoadedCache", &L::bytesLoadedCache)
        .field("bytesTotal", &L::bytesTotal)
        .property("cachedAudioBuffers", &L::mapOf_<AssetMap::cachedAudioBuffers>, &L::setMapOf_<AssetMap::cachedAudioBuffers>, true)
        .property("cachedBytes", &L::mapOf_<AssetMap::cachedBytes>, &L::setMapOf_<AssetMap::cachedBytes>, true)
        .property("cachedFonts", &L::mapOf_<AssetMap::cachedFonts>, &L::setMapOf_<AssetMap::cachedFonts>, true)
        .property("cachedImages", &L::mapOf_<AssetMap::cachedImages>, &L::setMapOf_<AssetMap::cachedImages>, true)
        .property("cachedText", &L::mapOf_<AssetMap::cachedText>, &L::setMapOf_<AssetMap::cachedText>, true)
        .property("classTypes", &L::mapOf_<AssetMap::classTypes>, &L::setMapOf_<AssetMap::classTypes>, true)
        .field("loaded", &L::loaded)
        .property("pathGroups", &L::mapOf_<AssetMap::pathGroups>, &L::setMapOf_<AssetMap::pathGroups>, true)
        .property("paths", &L::mapOf_<AssetMap::paths>, &L::setMapOf_<AssetMap::paths>, true)
        .property("preload", &L::mapOf_<AssetMap::preload>, &L::setMapOf_<AssetMap::preload>, true)
        .field("promise", &L::promise)
        .property("sizes", &L::mapOf_<AssetMap::sizes>, &L::setMapOf_<AssetMap::sizes>, true)
        .property("types", &L::mapOf_<AssetMap::types>, &L::setMapOf_<AssetMap::types>, true)
        .method("exists", &L::exists)
        .method("getAsset", &L::getAsset)
        .method("getAudioBuffer", &L::getAudioBuffer)
        .method("getBytes", &L::getBytes)
        .method("getFont", &L::getFont)
        .method("getImage", &L::getImage)
        .method("getPath", &L::getPath)
        .method("getText", &L::getText)
        .method("isLocal", &L::isLocal)
        .method("list", &L::list)
        .method("unload", &L::unload)
        .method("loadAsset", &L::loadAsset)
        .method("load", &L::load)
        .method("loadAudioBuffer", &L::loadAudioBuffer)
        .method("loadBytes", &L::loadBytes)
        .method("loadFont", &L::loadFont)
        .method("loadImage", &L::loadImage)
        .method("loadText", &L::loadText)
        .method("load_onProgress", &L::load_onProgress)
        .method("load_onError", &L::load_onError)
        .method("loadAudioBuffer_onError", &L::loadAudioBuffer_onError)
        .method("loadBytes_onComplete", &L::loadBytes_onComplete)
        .method("loadFont_onComplete", &L::loadFont_onComplete)
        .method("loadImage_onComplete", &L::loadImage_onComplete)
        .method("loadText_onComplete", &L::loadText_onComplete)
        .method("loadAudioBuffer_onComplete", &L::loadAudioBuffer_onComplete)
        .method("__assetLoaded", &L::assetLoaded_)
        .staticMethod("loadFromBytes", &L::loadFromBytes)
        .staticMethod("loadFromFile", &L::loadFromFile)
        .staticMethod("loadFromManifest", &L::loadFromManifest)
        .method("__fromManifest", &L::fromManifest_)
        .method("__fromBundle", &L::fromBundle_)
        .method("__resolvePath", &L::resolvePath_)
        .method("__cacheBreak", &L::cacheBreak_)
        .staticMethod("fromManifest", &L::fromManifest)
        .staticMethod("fromBundle", &L::fromBundle)
        .staticMethod("fromBytes", &L::fromBytes)
        .staticMethod("fromFile", &L::fromFile);
}

}  // namespace plat::utils
