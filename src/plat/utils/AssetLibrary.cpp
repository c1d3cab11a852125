#include "plat/utils/AssetLibrary.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "plat/app/Promise.h"
#include "plat/graphics/Image.h"
#include "plat/media/AudioBuffer.h"
#include "plat/net/HTTPRequest.h"
#include "plat/text/Font.h"
#include "plat/utils/AssetBundle.h"
#include "plat/utils/AssetManifest.h"
#include "plat/utils/Bytes.h"
#include "plat/utils/Log.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"
#include "runtime/Registry.h"
#include "runtime/Thrown.h"
#include "runtime/Type.h"

namespace plat::utils {

namespace {

rt::String textOf(const rt::Dynamic& v) { return v.isNull() ? rt::String() : v.toString(); }

bool has(const rt::Ref<rt::Anon>& map, const rt::String& id) { return !id.isNull() && map->has(id.view()); }

// Byte counts add declared sizes from the manifest: a sum past the 32-bit range stops at its limit.
int32_t plus(int32_t count, double amount) { return rt::num::truncToInt32(count + amount); }

// Only registered classes of the given family are made by name.
const rt::ClassInfo* classUnder(const rt::String& name, const rt::ClassInfo* family) {
    const rt::ClassInfo* info = name.isNull() ? nullptr : rt::Type::resolveClass(name.view());
    return info && family && info->isSubclassOf(family) ? info : nullptr;
}

const rt::ClassInfo* assetClass(const rt::String& name) {
    for (const rt::ClassInfo* family : {rt::Registry::classOf<Bytes>(), rt::Registry::classOf<graphics::Image>(),
                                        rt::Registry::classOf<media::AudioBuffer>(),
                                        rt::Registry::classOf<text::Font>()})
        if (const rt::ClassInfo* c = classUnder(name, family)) return c;
    return nullptr;
}

// A path that leaves the asset root once resolved: a leading ".." segment, or an absolute path
// outside an absolute root.
bool outsideRoot(std::string_view path, std::string_view root) {
    if (path == ".." || path.starts_with("../")) return true;
    if (!path.starts_with('/')) return false;
    if (!root.starts_with('/')) return true;
    while (root.size() > 1 && root.ends_with('/')) root.remove_suffix(1);
    return !(path == root || root == "/" || (path.starts_with(root) && path[root.size()] == '/'));
}

// A class source: an id whose "className" named no asset class holds null and is skipped.
bool hasClass(const rt::Ref<rt::Anon>& classTypes, const rt::String& id) {
    return has(classTypes, id) && !classTypes->get(id.view()).isNull();
}

rt::Dynamic instanceOf(const rt::Ref<rt::Anon>& classTypes, const rt::String& id) {
    auto* info = dynamic_cast<const rt::ClassInfo*>(classTypes->get(id.view()).asObject());
    return info ? rt::Dynamic(rt::Type::createInstance(info)) : rt::Dynamic();
}

// A checked conversion: null stays null; another kind of object is a type error.
template <class T>
rt::Ref<T> checked(const rt::Dynamic& v) {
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

AssetLibrary::AssetLibrary()
    : onChange(rt::make<app::Event_Void_Void>()), cachedAudioBuffers(rt::make<rt::Anon>()),
      cachedBytes(rt::make<rt::Anon>()), cachedFonts(rt::make<rt::Anon>()), cachedImages(rt::make<rt::Anon>()),
      cachedText(rt::make<rt::Anon>()), classTypes(rt::make<rt::Anon>()), pathGroups(rt::make<rt::Anon>()),
      paths(rt::make<rt::Anon>()), preload(rt::make<rt::Anon>()), sizes(rt::make<rt::Anon>()),
      types(rt::make<rt::Anon>()) {}

AssetLibrary::~AssetLibrary() = default;

// The library class a manifest names, created with its arguments; null (with the warning) when no
// registered library class has that name.
rt::Ref<AssetLibrary> AssetLibrary::create_(const rt::Ref<AssetManifest>& manifest) {
    if (manifest->libraryType.isNull()) return rt::make<AssetLibrary>();
    const rt::ClassInfo* info = classUnder(manifest->libraryType, rt::Registry::classOf<AssetLibrary>());
    rt::Ref<AssetLibrary> library;
    if (info) {
        std::vector<rt::Dynamic> args;
        if (manifest->libraryArgs) args = manifest->libraryArgs->items;
        library = rt::cast<AssetLibrary>(rt::Type::createInstance(info, rt::Args(args.data(), args.size())));
    }
    if (!library) Log::warn(rt::String("Could not find library type: " + manifest->libraryType.str()));
    return library;
}


rt::Ref<AssetLibrary> AssetLibrary::fromManifest(const rt::Ref<AssetManifest>& manifest) {
    if (!manifest) return nullptr;
    rt::Ref<AssetLibrary> library = create_(manifest);
    if (library) library->fromManifest_(manifest);
    return library;
}

rt::Ref<AssetLibrary> AssetLibrary::fromBundle(const rt::Ref<AssetBundle>& bundle) {
    if (!bundle) return nullptr;
    if (bundle->data->has("library.json")) {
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

rt::Ref<AssetLibrary> AssetLibrary::fromBytes(const rt::Ref<Bytes>& bytes, const rt::String& rootPath) {
    return fromManifest(AssetManifest::fromBytes(bytes, rootPath));
}

rt::Ref<AssetLibrary> AssetLibrary::fromFile(const rt::String& path, const rt::String& rootPath) {
    return fromManifest(AssetManifest::fromFile(path, rootPath));
}

void AssetLibrary::fromManifest_(const rt::Ref<AssetManifest>& manifest) {
    std::string root = manifest->rootPath.isNull() ? std::string() : manifest->rootPath.str();
    std::string rootNoSlash = root;
    if (!root.empty()) root += "/";
    rt::Ref<rt::Array> assets = manifest->assets ? manifest->assets : rt::make<rt::Array>();
    auto resolved = [&](const rt::Dynamic& p) {
        rt::String r = resolvePath_(rt::String(root + textOf(p).str()));
        if (outsideRoot(r.view(), rootNoSlash))
            rt::throwValue(rt::String("Asset path outside the asset root: \"" + r.str() + "\""));
        return r;
    };
    // Every path is checked before anything is stored, so a refused manifest changes nothing.
    std::vector<rt::String> ids;
    std::vector<rt::Dynamic> resolvedPaths, resolvedGroups;
    for (int32_t i = 0; i < assets->length(); ++i) {
        rt::Anon* a = assets->get(i).asAnon();
        if (!a) rt::throwValue(rt::String("Invalid asset record"));
        ids.push_back(textOf(a->has("id") ? a->get("id") : a->get("path")));
        resolvedPaths.push_back(a->has("path") ? rt::Dynamic(resolved(a->get("path"))) : rt::Dynamic());
        rt::Dynamic group;
        if (a->has("pathGroup")) {
            auto out = rt::make<rt::Array>();
            if (rt::Array* g = a->get("pathGroup").asArray())
                for (int32_t k = 0; k < g->length(); ++k) out->push(resolved(g->get(k)));
            group = rt::Dynamic(out);
        }
        resolvedGroups.push_back(group);
    }
    for (int32_t i = 0; i < assets->length(); ++i) {
        rt::Anon* a = assets->get(i).asAnon();
        const rt::String& id = ids[static_cast<size_t>(i)];
        int32_t size = manifest->version >= 2 && a->has("size") ? a->get("size").toInt() : 100;
        if (a->has("path")) paths->set(id, resolvedPaths[static_cast<size_t>(i)]);
        if (a->has("pathGroup")) pathGroups->set(id, resolvedGroups[static_cast<size_t>(i)]);
        sizes->set(id, size);
        types->set(id, textOf(a->get("type")));
        if (a->has("preload")) preload->set(id, a->get("preload").toBool());
        if (a->has("className")) {
            const rt::ClassInfo* c = assetClass(textOf(a->get("className")));
            classTypes->set(id, c ? rt::Dynamic(rt::Ref<rt::Object>(const_cast<rt::ClassInfo*>(c))) : rt::Dynamic());
        }
    }
    bytesTotal = 0;
    for (const rt::String& id : ids)
        if (has(preload, id) && preload->get(id.view()).toBool() && has(sizes, id))
            bytesTotal = plus(bytesTotal, sizes->get(id.view()).toInt());
}

void AssetLibrary::fromBundle_(const rt::Ref<AssetBundle>& bundle, const rt::Ref<AssetManifest>& manifest) {
    if (!manifest) {
        for (int32_t i = 0; i < bundle->paths->length(); ++i) {
            rt::String name = bundle->paths->get(i).toString();
            cachedBytes->set(name, bundle->data->get(name.view()));
            types->set(name, rt::String("BINARY"));
        }
        return;
    }
    rt::Ref<rt::Array> assets = manifest->assets ? manifest->assets : rt::make<rt::Array>();
    for (int32_t i = 0; i < assets->length(); ++i) {
        rt::Anon* a = assets->get(i).asAnon();
        if (!a) continue;
        rt::String id = textOf(a->has("id") ? a->get("id") : a->get("path"));
        rt::String path = textOf(a->get("path"));
        rt::Ref<Bytes> data = path.isNull() ? nullptr : bundle->data->get(path.view()).as<Bytes>();
        if (!a->has("type")) {
            cachedBytes->set(id, rt::Dynamic(data));
            types->set(id, rt::String("BINARY"));
            continue;
        }
        rt::String type = textOf(a->get("type"));
        if (type == "FONT") cachedFonts->set(id, rt::Dynamic(data ? text::Font::fromBytes(data) : nullptr));
        else if (type == "IMAGE") cachedImages->set(id, rt::Dynamic(data ? graphics::Image::fromBytes(data) : nullptr));
        else if (type == "MUSIC" || type == "SOUND")
            cachedAudioBuffers->set(id, rt::Dynamic(media::AudioBuffer::fromBytes(data)));
        else if (type == "TEXT") cachedText->set(id, data ? rt::Dynamic(data->getString(0, data->length)) : rt::Dynamic());
        else cachedBytes->set(id, rt::Dynamic(data));
        types->set(id, type);
    }
}

rt::String AssetLibrary::resolvePath_(const rt::String& input) const {
    if (input.isNull()) return input;
    std::string p = input.str();
    for (char& c : p)
        if (c == '\\') c = '/';
    auto collapse = [](std::string s) {
        std::string out;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '/') {
                out += '/';
                ++i;
            } else out += s[i];
        }
        return out;
    };
    size_t colon = p.find(':');
    if (p.starts_with("http") && colon != std::string::npos && colon > 0) {
        size_t keep = std::min(p.size(), colon + 3);
        p = p.substr(0, keep) + collapse(p.substr(keep));
    } else p = collapse(p);
    if (p.find("./") != std::string::npos) {
        std::vector<std::string> segments, out;
        size_t start = 0;
        while (true) {
            size_t slash = p.find('/', start);
            segments.push_back(p.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        for (size_t i = 0; i < segments.size(); ++i) {
            const std::string& s = segments[i];
            if (s == "..") {
                if (i == 0 || (i - 1 < out.size() && out[i - 1] == "..")) out.push_back("..");
                else if (!out.empty()) out.pop_back();
            } else if (s == ".") {
                if (i == 0) out.push_back(".");
            } else out.push_back(s);
        }
        p.clear();
        for (size_t i = 0; i < out.size(); ++i) p += (i ? "/" : "") + out[i];
    }
    return rt::String(p);
}

bool AssetLibrary::exists(const rt::String& id, const rt::String& type) {
    if (!has(types, id)) return false;
    rt::String t = textOf(types->get(id.view()));
    if (!type.isNull() && type == t) return true;
    bool sound = t == "MUSIC" || t == "SOUND";
    if ((type == "SOUND" || type == "MUSIC") && sound) return true;
    if (type.isNull() || type == "BINARY") return true;
    return t == "BINARY" && type == "TEXT";
}

rt::Dynamic AssetLibrary::getAsset(const rt::String& id, const rt::String& type) {
    if (type == "BINARY") return rt::Dynamic(getBytes(id));
    if (type == "FONT") return getFont(id);
    if (type == "IMAGE") return getImage(id);
    if (type == "MUSIC" || type == "SOUND") return getAudioBuffer(id);
    if (type == "TEXT") return getText(id);
    if (type == "TEMPLATE") rt::throwValue(rt::String("Not sure how to get template: " + id.str()));
    rt::throwValue(rt::String("Unknown asset type: " + (type.isNull() ? std::string("null") : type.str())));
}

rt::Dynamic AssetLibrary::getAudioBuffer(const rt::String& id) {
    if (has(cachedAudioBuffers, id)) return cachedAudioBuffers->get(id.view());
    if (hasClass(classTypes, id)) return rt::Dynamic(soundOf(instanceOf(classTypes, id)));
    return rt::Dynamic(media::AudioBuffer::fromFile(has(paths, id) ? textOf(paths->get(id.view())) : rt::String()));
}

rt::Ref<Bytes> AssetLibrary::getBytes(const rt::String& id) {
    if (has(cachedBytes, id)) return cachedBytes->get(id.view()).as<Bytes>();
    if (has(cachedText, id)) {
        rt::Dynamic t = cachedText->get(id.view());
        auto b = t.isNull() ? nullptr : Bytes::ofString(t.toString());
        cachedBytes->set(id, rt::Dynamic(b));
        return b;
    }
    if (hasClass(classTypes, id)) return checked<Bytes>(instanceOf(classTypes, id));
    return has(paths, id) ? Bytes::fromFile(paths->get(id.view()).toString()) : nullptr;
}

rt::Dynamic AssetLibrary::getFont(const rt::String& id) {
    if (has(cachedFonts, id)) return cachedFonts->get(id.view());
    if (hasClass(classTypes, id)) return rt::Dynamic(checked<text::Font>(instanceOf(classTypes, id)));
    return has(paths, id) ? rt::Dynamic(text::Font::fromFile(paths->get(id.view()).toString())) : rt::Dynamic();
}

rt::Dynamic AssetLibrary::getImage(const rt::String& id) {
    if (has(cachedImages, id)) return cachedImages->get(id.view());
    if (hasClass(classTypes, id)) return rt::Dynamic(checked<graphics::Image>(instanceOf(classTypes, id)));
    return has(paths, id) ? rt::Dynamic(graphics::Image::fromFile(paths->get(id.view()).toString())) : rt::Dynamic();
}

rt::String AssetLibrary::getPath(const rt::String& id) {
    if (has(paths, id)) return textOf(paths->get(id.view()));
    if (has(pathGroups, id)) {
        rt::Array* g = pathGroups->get(id.view()).asArray();
        return g ? textOf(g->get(0)) : rt::String();
    }
    return rt::String();
}

rt::String AssetLibrary::getText(const rt::String& id) {
    if (has(cachedText, id)) return textOf(cachedText->get(id.view()));
    rt::Ref<Bytes> b = getBytes(id);
    return b ? b->getString(0, b->length) : rt::String();
}

bool AssetLibrary::isLocal(const rt::String&, const rt::String&) { return true; }

rt::Ref<rt::Array> AssetLibrary::list(const rt::String& type) {
    auto out = rt::make<rt::Array>();
    for (const auto& f : types->fields())
        if (type.isNull() || exists(f.name, type)) out->push(f.name);
    return out;
}

void AssetLibrary::unload() {}

namespace {

// Runs `step` on the value, failing the returned future with whatever it throws.
template <class F>
rt::Ref<app::Future> chain(const rt::Ref<app::Future>& f, F step) {
    return f->then([step](rt::Dynamic v) -> rt::Ref<app::Future> {
        try {
            return step(v);
        } catch (...) {
            return app::Future::withError(app::caughtValue_());
        }
    });
}

rt::String typeText(const rt::Ref<rt::Anon>& types, const rt::String& id) {
    rt::Dynamic t = has(types, id) ? types->get(id.view()) : rt::Dynamic();
    return rt::String(t.isNull() ? std::string("null") : t.toString().str());
}

}  // namespace

rt::Ref<app::Future> AssetLibrary::loadAsset(const rt::String& id, const rt::String& type) {
    if (type == "BINARY") return loadBytes(id);
    if (type == "FONT") return loadFont(id);
    if (type == "IMAGE") return loadImage(id);
    if (type == "MUSIC" || type == "SOUND") return loadAudioBuffer(id);
    if (type == "TEXT") return loadText(id);
    if (type == "TEMPLATE") rt::throwValue(rt::String("Not sure how to load template: " + id.str()));
    rt::throwValue(rt::String("Unknown asset type: " + (type.isNull() ? std::string("null") : type.str())));
}

rt::Ref<app::Future> AssetLibrary::loadAudioBuffer(const rt::String& id) {
    if (has(cachedAudioBuffers, id)) return app::Future::withValue(cachedAudioBuffers->get(id.view()));
    if (hasClass(classTypes, id)) return app::Future::withValue(rt::Dynamic(soundOf(instanceOf(classTypes, id))));
    if (has(pathGroups, id)) {
        std::vector<rt::String> group;
        if (rt::Array* g = pathGroups->get(id.view()).asArray())
            for (const rt::Dynamic& p : g->items) group.push_back(textOf(p));
        return media::AudioBuffer::loadFromFiles(group);
    }
    return media::AudioBuffer::loadFromFile(has(paths, id) ? textOf(paths->get(id.view())) : rt::String());
}

rt::Ref<app::Future> AssetLibrary::loadBytes(const rt::String& id) {
    if (has(cachedBytes, id)) return app::Future::withValue(cachedBytes->get(id.view()));
    if (hasClass(classTypes, id)) return app::Future::withValue(instanceOf(classTypes, id));
    return Bytes::loadFromFile(has(paths, id) ? textOf(paths->get(id.view())) : rt::String());
}

rt::Ref<app::Future> AssetLibrary::loadFont(const rt::String& id) {
    if (has(cachedFonts, id)) return app::Future::withValue(cachedFonts->get(id.view()));
    if (hasClass(classTypes, id))
        return app::Future::withValue(rt::Dynamic(instanceOf(classTypes, id).as<text::Font>()));
    return text::Font::loadFromFile(has(paths, id) ? textOf(paths->get(id.view())) : rt::String());
}

rt::Ref<app::Future> AssetLibrary::loadImage(const rt::String& id) {
    if (has(cachedImages, id)) return app::Future::withValue(cachedImages->get(id.view()));
    if (hasClass(classTypes, id)) return app::Future::withValue(instanceOf(classTypes, id));
    if (has(cachedBytes, id)) {
        // Decoded on the worker pool; the image then takes the bytes' place in the caches.
        rt::Ref<AssetLibrary> self(this);
        return chain(graphics::Image::loadFromBytes(cachedBytes->get(id.view()).as<Bytes>()),
                     [self, id](const rt::Dynamic& image) {
                         self->cachedBytes->remove(id.view());
                         self->cachedImages->set(id, image);
                         return app::Future::withValue(image);
                     });
    }
    return graphics::Image::loadFromFile(has(paths, id) ? textOf(paths->get(id.view())) : rt::String());
}

rt::Ref<app::Future> AssetLibrary::loadText(const rt::String& id) {
    if (has(cachedText, id)) return app::Future::withValue(cachedText->get(id.view()));
    if (has(cachedBytes, id) || hasClass(classTypes, id)) {
        rt::Ref<Bytes> b = getBytes(id);
        if (!b) return app::Future::withValue(rt::Dynamic());
        rt::String t = b->getString(0, b->length);
        cachedText->set(id, t);
        return app::Future::withValue(t);
    }
    return rt::make<net::HTTPRequest_String>()->load(has(paths, id) ? textOf(paths->get(id.view())) : rt::String());
}

rt::Ref<app::Future> AssetLibrary::load() {
    if (loaded) return app::Future::withValue(rt::Dynamic(rt::Ref<AssetLibrary>(this)));
    if (!promise) {
        promise = rt::make<app::Promise<rt::Dynamic>>();
        rt::Ref<app::Future> future = promise->future;  // the promise is let go once it completes
        bytesLoadedCache = rt::make<rt::Anon>();
        assetsLoaded = 0;
        assetsTotal = 1;
        rt::Ref<AssetLibrary> self(this);
        std::vector<rt::String> ids;
        for (const auto& f : preload->fields())
            if (f.value.toBool()) ids.push_back(f.name);
        using Loader = rt::Ref<app::Future> (AssetLibrary::*)(const rt::String&);
        using Handler = void (AssetLibrary::*)(const rt::String&, const rt::Dynamic&);
        for (const rt::String& id : ids) {
            Log::verbose(rt::String("Preloading asset: " + id.str() + " [" + typeText(types, id).str() + "]"));
            if (!has(types, id) || types->get(id.view()).isNull()) continue;
            rt::String type = types->get(id.view()).toString();
            Loader loader = nullptr;
            Handler done = nullptr, failed = &AssetLibrary::load_onError;
            if (type == "BINARY") loader = &AssetLibrary::loadBytes, done = &AssetLibrary::loadBytes_onComplete;
            else if (type == "FONT") loader = &AssetLibrary::loadFont, done = &AssetLibrary::loadFont_onComplete;
            else if (type == "IMAGE") loader = &AssetLibrary::loadImage, done = &AssetLibrary::loadImage_onComplete;
            else if (type == "MUSIC" || type == "SOUND") {
                loader = &AssetLibrary::loadAudioBuffer, done = &AssetLibrary::loadAudioBuffer_onComplete;
                failed = &AssetLibrary::loadAudioBuffer_onError;
            } else if (type == "TEXT") loader = &AssetLibrary::loadText, done = &AssetLibrary::loadText_onComplete;
            if (!loader) continue;
            ++assetsTotal;
            rt::Ref<app::Future> f;
            try {
                f = (this->*loader)(id);
            } catch (...) {
                // A loader that throws (a class instance of the wrong type) fails its asset like a failed
                // read, so the library's future settles instead of staying pending for ever.
                f = app::Future::withError(app::caughtValue_());
            }
            f->onProgress([self, id](int32_t a, int32_t b) { self->load_onProgress(id, a, b); });
            f->onError([self, id, failed](rt::Dynamic e) { (self.get()->*failed)(id, e); });
            f->onComplete([self, id, done](rt::Dynamic v) { (self.get()->*done)(id, v); });
        }
        assetLoaded_(rt::String());
        return future;
    }
    return promise->future;
}

// A value not of the handler's type is stored as null.
void AssetLibrary::loadBytes_onComplete(const rt::String& id, const rt::Dynamic& bytes) {
    cachedBytes->set(id, rt::Dynamic(bytes.as<Bytes>()));
    assetLoaded_(id);
}

void AssetLibrary::loadFont_onComplete(const rt::String& id, const rt::Dynamic& font) {
    cachedFonts->set(id, rt::Dynamic(font.as<text::Font>()));
    assetLoaded_(id);
}

void AssetLibrary::loadImage_onComplete(const rt::String& id, const rt::Dynamic& image) {
    cachedImages->set(id, rt::Dynamic(image.as<graphics::Image>()));
    assetLoaded_(id);
}

void AssetLibrary::loadText_onComplete(const rt::String& id, const rt::Dynamic& text) {
    cachedText->set(id, text.isString() ? text : rt::Dynamic());
    assetLoaded_(id);
}

// The buffer is cached for the id and for every other id whose path group shares a path with it.
void AssetLibrary::loadAudioBuffer_onComplete(const rt::String& id, const rt::Dynamic& value) {
    rt::Dynamic buffer(value.as<media::AudioBuffer>());
    cachedAudioBuffers->set(id, buffer);
    if (rt::Array* mine = has(pathGroups, id) ? pathGroups->get(id.view()).asArray() : nullptr) {
        for (const auto& other : pathGroups->fields()) {
            if (other.name == id) continue;
            rt::Array* theirs = other.value.asArray();
            bool shared = false;
            for (int32_t i = 0; theirs && !shared && i < mine->length(); ++i)
                for (int32_t k = 0; !shared && k < theirs->length(); ++k) shared = mine->get(i) == theirs->get(k);
            if (shared) cachedAudioBuffers->set(other.name, buffer);
        }
    }
    assetLoaded_(id);
}

void AssetLibrary::loadAudioBuffer_onError(const rt::String& id, const rt::Dynamic& error) { load_onError(id, error); }

void AssetLibrary::assetLoaded_(const rt::String& id) {
    ++assetsLoaded;
    if (!id.isNull()) {
        Log::verbose(rt::String("Loaded asset: " + id.str() + " [" + typeText(types, id).str() + "] (" +
                                std::to_string(assetsLoaded - 1) + "/" + std::to_string(assetsTotal - 1) + ")"));
        int32_t size = has(sizes, id) ? sizes->get(id.view()).toInt() : 0;
        if (!bytesLoadedCache) bytesLoadedCache = rt::make<rt::Anon>();  // a handler called by name before `load`
        if (!bytesLoadedCache->has(id.view())) bytesLoaded = plus(bytesLoaded, size);
        else if (int32_t seen = bytesLoadedCache->get(id.view()).toInt(); seen < size)
            bytesLoaded = plus(bytesLoaded, double(size) - seen);
        bytesLoadedCache->set(id, size);
    }
    if (!promise) return;  // finished already
    if (assetsLoaded < assetsTotal) {
        promise->progress(bytesLoaded, bytesTotal);
    } else {
        loaded = true;
        // The finished promise is let go: its future holds this library as its value, and later
        // loads answer from `loaded`.
        rt::Ref<app::Promise<rt::Dynamic>> finished = std::move(promise);
        finished->progress(bytesTotal, bytesTotal);
        finished->complete(rt::Dynamic(rt::Ref<AssetLibrary>(this)));
    }
}

void AssetLibrary::load_onProgress(const rt::String& id, int32_t done, int32_t total) {
    if (done <= 0 || !promise) return;
    int32_t size = has(sizes, id) ? sizes->get(id.view()).toInt() : 0;
    int32_t count;
    if (total > 0) count = static_cast<int32_t>(std::floor(size * std::min(1.0, static_cast<double>(done) / total)));
    else count = has(sizes, id) && done > size ? size : done;
    if (bytesLoadedCache->has(id.view())) {
        int32_t seen = bytesLoadedCache->get(id.view()).toInt();
        if (seen != count) bytesLoaded = plus(bytesLoaded, double(count) - seen);
    } else bytesLoaded = plus(bytesLoaded, count);
    bytesLoadedCache->set(id, count);
    promise->progress(bytesLoaded, bytesTotal);
}

void AssetLibrary::load_onError(const rt::String& id, const rt::Dynamic& error) {
    std::string text = error.isNull() ? std::string() : error.toString().str();
    std::string message = "Error loading asset \"" + id.str() + "\"";
    if (!text.empty()) message += ": " + text;
    if (promise) promise->error(rt::String(message));
}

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
    if (!f) return app::Future::withError(rt::String("Could not load asset manifest"));
    return chain(f, [](const rt::Dynamic& v) { return loadFromManifest(v.as<AssetManifest>()); });
}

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
        .field("cachedAudioBuffers", &L::cachedAudioBuffers)
        .field("cachedBytes", &L::cachedBytes)
        .field("cachedFonts", &L::cachedFonts)
        .field("cachedImages", &L::cachedImages)
        .field("cachedText", &L::cachedText)
        .field("classTypes", &L::classTypes)
        .field("loaded", &L::loaded)
        .field("pathGroups", &L::pathGroups)
        .field("paths", &L::paths)
        .field("preload", &L::preload)
        .field("promise", &L::promise)
        .field("sizes", &L::sizes)
        .field("types", &L::types)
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
