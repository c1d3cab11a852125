/*
 * Turns manifest JSON into an AssetManifest and back, and works out the file and root path that a
 * caller's path stands for. The file loaders resolve the path, then the root, read the bytes and
 * end in `parse`, which has a one-pass route and a general one. On the one-pass route a list stays
 * unconverted: `document_` and `source_` are set together, and `get_assets` or `set_assets` clears
 * both, after which `assets_` holds the list.
 */
#include "plat/utils/AssetManifest.h"

#include <string>

#include "plat/_internal/format/ValueText.h"
#include "plat/utils/_internal/AssetRecords.h"
#include "plat/app/Future.h"
#include "plat/utils/Bytes.h"
#include "runtime/Anon.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Json.h"

namespace plat::utils {

using plat::_internal::format::ValueText;

namespace {

// Null stays a null string instead of going through toString, so a field given as null still reads
// as null.
rt::String text(const rt::Dynamic& v) { return v.isNull() ? rt::String() : v.toString(); }

rt::Ref<rt::Array> arrayOrNull(const rt::Dynamic& v) { return rt::Ref<rt::Array>(v.asArray()); }

bool emptyText(const rt::String& s) { return s.isNull() || s.empty(); }

// The path before its query, backslashes as slashes.
std::string baseOf(std::string_view path) {
    // Without a "?" find gives npos and substr keeps the whole path. "a\b.bundle?v=1" becomes
    // "a/b.bundle".
    std::string base(path.substr(0, path.find('?')));
    for (char& c : base)
        if (c == '\\') c = '/';
    return base;
}

}  // namespace

// Both lists start empty, not null, so JSON that lacks "assets" or "libraryArgs" yields empty
// arrays.
AssetManifest::AssetManifest() : libraryArgs(rt::make<rt::Array>()), assets_(rt::make<rt::Array>()) {}

AssetManifest::~AssetManifest() = default;

namespace {

// "assets" as the manifest keeps it: the serialized list when the version says so (2 or below), else
// the value itself; null for a value of no usable kind.
rt::Ref<rt::Array> assetsOf(const rt::Dynamic& value, const std::optional<double>& version) {
    if (version && *version <= 2) return arrayOrNull(ValueText::read(text(value)));
    return arrayOrNull(value);
}

// Joins the manifest's own root path beneath the caller's root, whose folder binds the library.
void joinRoot(AssetManifest& m, const rt::String& root) {
    // The manifest's own path has to be saved before the join overwrites it. Root "data" with own
    // path "lib" gives "data/lib"; with no own path it gives "data". A null or empty root leaves
    // `rootPath` alone.
    m.ownRootPath_ = m.rootPath;
    m.folder_ = root;
    if (emptyText(root)) return;
    m.rootPath = emptyText(m.rootPath) ? root : rt::String(root.str() + "/" + m.rootPath.str());
}

}  // namespace

rt::Ref<AssetManifest> AssetManifest::parse(const rt::String& data, const rt::String& root) {
    if (emptyText(data)) return nullptr;
    auto m = rt::make<AssetManifest>();
    _internal::ManifestFields f;
    using A = _internal::ManifestFields::Assets;
    // Nothing is copied from `f` until the check below passes; otherwise the text is parsed afresh
    // by the general route.
    auto document = _internal::readManifestText(data.view(), f);
    // An old manifest's list that is not text fails in the value text reader, as the general reading gives.
    if (document && !(f.version && *f.version <= 2 && (f.assets == A::List || f.assets == A::Other))) {
        // The common case, read in one pass: the asset list stays in the parsed text.
        if (f.name) m->name = *f.name;
        if (f.libraryType) m->libraryType = *f.libraryType;
        if (f.libraryArgs) m->libraryArgs = *f.libraryArgs;
        if (f.assets == A::List && !(f.version && *f.version <= 2)) {
            // `document_` marks the list as pending, and `source_` must go with it because
            // `get_assets` parses that text again.
            m->document_ = std::move(document);
            m->source_ = data;
        } else if (f.assets != A::Absent) {
            m->assets_ = assetsOf(f.assets == A::Text ? rt::Dynamic(f.assetsText) : rt::Dynamic(), f.version);
        }
        if (f.rootPath) m->rootPath = *f.rootPath;
        joinRoot(*m, root);
        return m;
    }
    rt::Dynamic json = rt::Json::parse(data.view());
    rt::Anon* o = json.asAnon();
    if (!o) return m;
    // `has` keeps a missing field apart from a null one: without "libraryArgs" the empty array
    // stays, while a null there replaces it with null.
    if (o->has("name")) m->name = text(o->get("name"));
    if (o->has("libraryType")) m->libraryType = text(o->get("libraryType"));
    if (o->has("libraryArgs")) m->libraryArgs = arrayOrNull(o->get("libraryArgs"));
    if (o->has("assets")) {
        rt::Dynamic v = o->has("version") ? o->get("version") : rt::Dynamic();
        std::optional<double> version;
        if (!v.isNull()) version = v.toNumber();
        m->assets_ = assetsOf(o->get("assets"), version);
    }
    if (o->has("rootPath")) m->rootPath = text(o->get("rootPath"));
    // The join needs `rootPath` as the manifest gave it, so it comes after that field is read.
    joinRoot(*m, root);
    return m;
}

rt::Ref<rt::Array> AssetManifest::get_assets() const {
    if (document_) {
        // Made from the text by the general reader, so the records are exactly what it gives.
        rt::Dynamic json = rt::Json::parse(source_.view());
        // There is no null check because `document_` is set only when the reader found a list
        // under "assets" in this same text.
        assets_ = arrayOrNull(json.asAnon()->get("assets"));
        document_.reset();
        source_ = rt::String();
    }
    return assets_;
}

void AssetManifest::set_assets(const rt::Ref<rt::Array>& value) {
    // A pending document must go too, or the next `get_assets` would overwrite the new value from
    // the old text.
    assets_ = value;
    document_.reset();
    source_ = rt::String();
}

std::vector<_internal::AssetRecord> AssetManifest::records_() {
    if (document_) return _internal::readAssetRecords(*document_);
    return _internal::readAssetRecords(assets_.get());
}

rt::String AssetManifest::serialize() const {
    auto o = rt::make<rt::Anon>();
    // Writing also converts a pending list, through `get_assets`. The list goes out as value text,
    // the form `parse` decodes for the default version 2.
    o->set("version", version)
        .set("libraryType", libraryType)
        .set("libraryArgs", rt::Dynamic(libraryArgs))
        .set("name", name)
        .set("assets", assets_ || document_ ? ValueText::write(rt::Dynamic(get_assets())) : rt::String("n"))
        .set("rootPath", rootPath);
    return rt::Json::stringify(rt::Dynamic(o));
}

rt::Ref<AssetManifest> AssetManifest::fromBytes(const rt::Ref<Bytes>& bytes, const rt::String& root) {
    if (!bytes) return nullptr;
    return parse(bytes->getString(0, static_cast<int32_t>(bytes->span().size())), root);
}

rt::Ref<AssetManifest> AssetManifest::fromFile(const rt::String& path, const rt::String& root) {
    rt::String p = resolvePath_(path);
    // The root comes from the resolved path: "ui.bundle" becomes "ui.bundle/library.json", whose
    // folder gives the root "ui.bundle".
    rt::String r = resolveRootPath_(root, p);
    if (p.isNull()) return nullptr;
    return fromBytes(Bytes::fromFile(p), r);
}

rt::Ref<app::Future> AssetManifest::loadFromBytes(const rt::Ref<Bytes>& bytes, const rt::String& root) {
    // The parse runs before the future is made, so its errors are thrown from here; `loadFromFile`
    // catches them for that reason.
    return app::Future::withValue(rt::Dynamic(fromBytes(bytes, root)));
}

rt::Ref<app::Future> AssetManifest::loadFromFile(const rt::String& path, const rt::String& root) {
    rt::String p = resolvePath_(path);
    rt::String r = resolveRootPath_(root, p);
    if (p.isNull()) return nullptr;
    return Bytes::loadFromFile(p)->then([r](rt::Dynamic v) -> rt::Ref<app::Future> {
        // A bad manifest fails the returned future rather than escaping into the update loop.
        try {
            return loadFromBytes(v.as<Bytes>(), r);
        } catch (...) {
            return app::Future::withError(app::caughtValue_());
        }
    });
}

rt::String AssetManifest::resolvePath_(const rt::String& path) {
    if (path.isNull()) return path;
    // The query is cut from the untouched path and put back as it was: "ui.bundle/?v=2" gives
    // "ui.bundle/library.json?v=2". A path that names no bundle is returned unchanged, backslashes
    // included.
    std::string_view all = path.view();
    size_t q = all.find('?');
    std::string base = baseOf(all);
    while (!base.empty() && base.back() == '/') base.pop_back();
    if (!base.ends_with(".bundle")) return path;
    return rt::String(base + "/library.json" + std::string(q == std::string_view::npos ? "" : all.substr(q)));
}

rt::String AssetManifest::resolveRootPath_(const rt::String& root, const rt::String& path) {
    // An empty root counts as given; only a null one is derived from the path.
    if (!root.isNull()) return root;
    std::string base = baseOf(path.view());
    while (!base.empty() && base.back() == '/') {
        if (base == "/") return rt::String("/");
        base.pop_back();
    }
    if (base.ends_with(".bundle")) return rt::String(base);
    size_t slash = base.find_last_of("/\\");
    // A bare file name has no folder and gives an empty root, while "." and ".." are folders
    // themselves and stay.
    if (slash == std::string::npos) return rt::String(base == "." || base == ".." ? base : std::string());
    return rt::String(base.substr(0, slash));
}

void AssetManifest::registerClass() {
    using M = AssetManifest;
    // `assets` is bound through its accessors, so reading it from outside also converts a pending
    // list.
    rt::ClassBuilder<M>("plat.utils.AssetManifest")
        .constructor<>()
        .property("assets", &M::get_assets, &M::set_assets, true)
        .field("libraryArgs", &M::libraryArgs)
        .field("libraryType", &M::libraryType)
        .field("name", &M::name)
        .field("rootPath", &M::rootPath)
        .field("version", &M::version)
        .method("serialize", &M::serialize)
        .staticMethod("parse", &M::parse)
        .staticMethod("fromBytes", &M::fromBytes)
        .staticMethod("fromFile", &M::fromFile)
        .staticMethod("loadFromBytes", &M::loadFromBytes)
        .staticMethod("loadFromFile", &M::loadFromFile)
        .staticMethod("__resolvePath", &M::resolvePath_)
        .staticMethod("__resolveRootPath", &M::resolveRootPath_);
}

}  // namespace plat::utils
