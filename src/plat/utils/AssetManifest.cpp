#include "plat/utils/AssetManifest.h"

#include <string>

#include "plat/_internal/format/ValueText.h"
#include "plat/app/Future.h"
#include "plat/utils/Bytes.h"
#include "runtime/Anon.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Json.h"

namespace plat::utils {

using plat::_internal::format::ValueText;

namespace {

rt::String text(const rt::Dynamic& v) { return v.isNull() ? rt::String() : v.toString(); }

rt::Ref<rt::Array> arrayOrNull(const rt::Dynamic& v) { return rt::Ref<rt::Array>(v.asArray()); }

bool emptyText(const rt::String& s) { return s.isNull() || s.empty(); }

// The path before its query, backslashes as slashes.
std::string baseOf(std::string_view path) {
    std::string base(path.substr(0, path.find('?')));
    for (char& c : base)
        if (c == '\\') c = '/';
    return base;
}

}  // namespace

AssetManifest::AssetManifest() : assets(rt::make<rt::Array>()), libraryArgs(rt::make<rt::Array>()) {}

rt::Ref<AssetManifest> AssetManifest::parse(const rt::String& data, const rt::String& root) {
    if (emptyText(data)) return nullptr;
    rt::Dynamic json = rt::Json::parse(data.view());
    auto m = rt::make<AssetManifest>();
    rt::Anon* o = json.asAnon();
    if (!o) return m;
    if (o->has("name")) m->name = text(o->get("name"));
    if (o->has("libraryType")) m->libraryType = text(o->get("libraryType"));
    if (o->has("libraryArgs")) m->libraryArgs = arrayOrNull(o->get("libraryArgs"));
    if (o->has("assets")) {
        rt::Dynamic a = o->get("assets");
        rt::Dynamic v = o->has("version") ? o->get("version") : rt::Dynamic();
        if (!v.isNull() && v.toNumber() <= 2) m->assets = arrayOrNull(ValueText::read(text(a)));
        else m->assets = arrayOrNull(a);
    }
    if (o->has("rootPath")) m->rootPath = text(o->get("rootPath"));
    if (!emptyText(root)) {
        if (emptyText(m->rootPath)) m->rootPath = root;
        else m->rootPath = rt::String(root.str() + "/" + m->rootPath.str());
    }
    return m;
}

rt::String AssetManifest::serialize() const {
    auto o = rt::make<rt::Anon>();
    o->set("version", version)
        .set("libraryType", libraryType)
        .set("libraryArgs", rt::Dynamic(libraryArgs))
        .set("name", name)
        .set("assets", assets ? ValueText::write(rt::Dynamic(assets)) : rt::String("n"))
        .set("rootPath", rootPath);
    return rt::Json::stringify(rt::Dynamic(o));
}

rt::Ref<AssetManifest> AssetManifest::fromBytes(const rt::Ref<Bytes>& bytes, const rt::String& root) {
    if (!bytes) return nullptr;
    return parse(bytes->getString(0, static_cast<int32_t>(bytes->span().size())), root);
}

rt::Ref<AssetManifest> AssetManifest::fromFile(const rt::String& path, const rt::String& root) {
    rt::String p = resolvePath_(path);
    rt::String r = resolveRootPath_(root, p);
    if (p.isNull()) return nullptr;
    return fromBytes(Bytes::fromFile(p), r);
}

rt::Ref<app::Future> AssetManifest::loadFromBytes(const rt::Ref<Bytes>& bytes, const rt::String& root) {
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
    std::string_view all = path.view();
    size_t q = all.find('?');
    std::string base = baseOf(all);
    while (!base.empty() && base.back() == '/') base.pop_back();
    if (!base.ends_with(".bundle")) return path;
    return rt::String(base + "/library.json" + std::string(q == std::string_view::npos ? "" : all.substr(q)));
}

rt::String AssetManifest::resolveRootPath_(const rt::String& root, const rt::String& path) {
    if (!root.isNull()) return root;
    std::string base = baseOf(path.view());
    while (!base.empty() && base.back() == '/') {
        if (base == "/") return rt::String("/");
        base.pop_back();
    }
    if (base.ends_with(".bundle")) return rt::String(base);
    size_t slash = base.find_last_of("/\\");
    if (slash == std::string::npos) return rt::String(base == "." || base == ".." ? base : std::string());
    return rt::String(base.substr(0, slash));
}

void AssetManifest::registerClass() {
    using M = AssetManifest;
    rt::ClassBuilder<M>("plat.utils.AssetManifest")
        .constructor<>()
        .field("assets", &M::assets)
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
