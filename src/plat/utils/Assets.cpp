/*
 * Finds assets by ids of the form "library:symbol" across named libraries, either at once or
 * through futures, with one shared cache in front. A request asks `fromCache` first, then
 * `resolve` splits the id and finds the library, which is asked whether the asset exists before it
 * is fetched; what the cache accepts is stored under the full id. `loadLibrary` makes a library
 * from a bundle or manifest file, while `registerLibrary` takes one already made. All of this
 * state is static, and the reset hook set in `registerClass` replaces or clears it.
 */
#include "plat/utils/Assets.h"

#include "plat/app/Application.h"
#include "plat/app/Future.h"
#include "plat/app/Promise.h"
#include "plat/graphics/Image.h"
#include "plat/media/AudioBuffer.h"
#include "plat/text/Font.h"
#include "plat/utils/AssetBundle.h"
#include "plat/utils/AssetCache.h"
#include "plat/utils/AssetLibrary.h"
#include "plat/utils/AssetManifest.h"
#include "plat/utils/Bytes.h"
#include "plat/utils/Log.h"
#include "plat/utils/Preloader.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Registry.h"
#include "runtime/Thrown.h"

namespace plat::utils {

// Keyed by the full id, library name included, so equal symbols in two libraries do not collide.
rt::Ref<AssetCache> Assets::cache = rt::make<AssetCache>();
// Library name to AssetLibrary. Lookups turn a null or empty name into "default".
rt::Ref<rt::Anon> Assets::libraries = rt::make<rt::Anon>();
// Library name to bundle file. `loadLibrary` looks here before `libraryPaths`, so a name in both
// is read as a bundle.
rt::Ref<rt::Anon> Assets::bundlePaths = rt::make<rt::Anon>();
rt::Ref<rt::Anon> Assets::libraryPaths = rt::make<rt::Anon>();
rt::Ref<app::Event_Void_Void> Assets::onChange = rt::make<app::Event_Void_Void>();
// When not null, it replaces the folder of every library that `loadLibrary` makes.
rt::String Assets::folder_;

namespace {

rt::String orDefault(const rt::String& name) { return name.isNull() || name.empty() ? rt::String("default") : name; }

// Appended, not "\"" + std::string: GCC 12 reports a bogus overlapping copy in that insert at -O3.
std::string quoted(const rt::String& s) {
    return std::string(1, '"').append(s.isNull() ? std::string_view("null") : s.view()).append(1, '"');
}

std::string typeName(const rt::String& t) { return t.isNull() ? std::string("null") : t.str(); }

// Text before the last "/" or "\", or empty.
rt::String directoryOf(const rt::String& path) {
    // No query is removed here: "assets/ui/library.json" gives "assets/ui", and "library.json"
    // gives empty text.
    std::string_view v = path.view();
    size_t i = v.find_last_of("/\\");
    return rt::String(i == std::string_view::npos ? std::string_view() : v.substr(0, i));
}

// Why a library's file gave no library, logged with the file's path before the library's load fails
// with the registry's own words (which name only the library). Printed, never raised: the failure that
// follows is what ends a start-up.
// The reason is kept too, so that whoever reports the failed start to the user can name the file.
std::vector<Assets::LoadFailure> gLoadFailures;

void logReason(const rt::String& name, const rt::String& path, const rt::Dynamic& error) {
    std::string reason = error.isNull() ? std::string("null") : error.toString().str();
    // The path is put in front only when the reason does not name it already: "ui.json" with the
    // reason "bad text" becomes "ui.json: bad text".
    if (reason.find(path.view()) == std::string::npos) reason = path.str() + ": " + reason;
    gLoadFailures.push_back({name, path, rt::String(reason)});
    Log::report(LogLevel::ERROR, "] ERROR: ", rt::String(reason), rt::PosInfos{{}, 0, rt::String("plat.utils.Assets"), {}});
}

}  // namespace

void Assets::report(const std::string& message) { Log::error(rt::String(message)); }

// The reference is to the live list, which grows with each logged failure and is emptied by the
// reset hook, so copy entries that must last.
const std::vector<Assets::LoadFailure>& Assets::loadFailures_() { return gLoadFailures; }

// Splits at the first colon only: "ui:icons/a:b" gives the name "ui" and the symbol "icons/a:b".
// An id without a colon is all symbol, its name stays empty and the library is "default". `name`
// and `symbol` are filled in even when the result is false, because callers build their error text
// from `name`.
bool Assets::resolve(const rt::String& id, rt::Ref<AssetLibrary>& library, rt::String& symbol, rt::String& name) {
    std::string_view v = id.view();
    size_t colon = v.find(':');
    name = rt::String(colon == std::string_view::npos ? std::string_view() : v.substr(0, colon));
    symbol = colon == std::string_view::npos ? id : rt::String(v.substr(colon + 1));
    library = getLibrary(name);
    return bool(library);
}

// Gives null both for an unknown name and for an entry that holds no AssetLibrary.
rt::Ref<AssetLibrary> Assets::getLibrary(const rt::String& name) {
    return libraries->get(orDefault(name).view()).as<AssetLibrary>();
}

// Looks at the key alone. `registerLibrary` accepts a null library, so a true here does not
// promise that `getLibrary` returns one.
bool Assets::hasLibrary(const rt::String& name) { return libraries->has(orDefault(name).view()); }

rt::String Assets::libraryNotFound_(const rt::String& name) {
    std::string text = "There is no asset library named " + quoted(orDefault(name));
    const rt::Ref<app::Application>& application = app::Application::current;
    // The hint is added only while a preloader exists and has not completed, since the library may
    // then still arrive.
    if (application && application->get_preloader() && !application->get_preloader()->complete)
        text += ", or it is not yet preloaded";
    return rt::String(text);
}

bool Assets::exists(const rt::String& id, const rt::String& type) {
    rt::Ref<AssetLibrary> library;
    rt::String symbol, name;
    // A null type is asked for as "BINARY" here, whereas `getPath` hands a null type to the
    // library as it is.
    return resolve(id, library, symbol, name) && library->exists(symbol, type.isNull() ? rt::String("BINARY") : type);
}

bool Assets::isLocal(const rt::String& id, const rt::String& type, bool useCache) {
    // A cached asset counts as local without asking its library, even one that the library can
    // only load asynchronously.
    if (useCache && cache->enabled && cache->exists(id, type)) return true;
    rt::Ref<AssetLibrary> library;
    rt::String symbol, name;
    return resolve(id, library, symbol, name) && library->isLocal(symbol, type);
}

bool Assets::isValidAudio(const rt::Dynamic& value) { return static_cast<bool>(value.as<media::AudioBuffer>()); }

bool Assets::isValidImage(const rt::Dynamic& value) {
    auto image = value.as<graphics::Image>();
    // An image without a buffer is not valid, so `fromCache` treats such an entry as a miss and
    // the library is asked again.
    return image && image->buffer;
}

// Returns true when the request is settled here, with the answer in `hit`. `useCache` is passed by
// reference because it is also an output: callers test it again before they store a result.
bool Assets::fromCache(const rt::String& id, const rt::String& type, bool& useCache, rt::Dynamic& hit) {
    if (!useCache || !cache->enabled) return false;
    if (type == "BINARY" || type == "TEXT") {
        // Bytes and text are not cached, and clearing the flag keeps the caller from storing them
        // later.
        useCache = false;
        return false;
    }
    if (type == "FONT") {
        // The comma operator assigns `hit` first and then returns true.
        if (cache->font->has(id.view())) return hit = cache->font->get(id.view()), true;
        return false;
    }
    if (type == "IMAGE") {
        // No `has` check as for fonts and sounds: a missing image fails the validity test just as
        // an unusable one does.
        rt::Dynamic image = cache->image->get(id.view());
        if (isValidImage(image)) return hit = image, true;
        return false;
    }
    if (type == "MUSIC" || type == "SOUND") {
        if (cache->audio->has(id.view())) return hit = cache->audio->get(id.view()), true;
        return false;
    }
    // Reached only when the cache is in use, because the first test has already returned
    // otherwise.
    if (type == "TEMPLATE") rt::throwValue(rt::String("Not sure how to get template: " + id.str()));
    // Any other type is settled with null: `getAsset` then returns null without asking a library.
    hit = rt::Dynamic();
    return true;
}

// Each check has its own message, so the order matters: library missing, then asset missing, then
// asset present but not available at once. After a report the result is null.
rt::Dynamic Assets::getAsset(const rt::String& id, const rt::String& type, bool useCache) {
    rt::Dynamic hit;
    if (fromCache(id, type, useCache, hit)) return hit;
    rt::Ref<AssetLibrary> library;
    rt::String symbol, name;
    if (!resolve(id, library, symbol, name)) {
        report(libraryNotFound_(name).str());
        return {};
    }
    if (!library->exists(symbol, type)) {
        report("There is no " + typeName(type) + " asset with an ID of " + quoted(id));
        return {};
    }
    if (!library->isLocal(symbol, type)) {
        report(typeName(type) + " asset " + quoted(id) + " exists, but only asynchronously");
        return {};
    }
    // The library knows the bare symbol and the cache the full id: for "ui:logo" the library is
    // asked for "logo" and the cache stores "ui:logo".
    rt::Dynamic asset = library->getAsset(symbol, type);
    // Only what the cache takes is cached: a missing image (null) is returned, not refused.
    if (useCache && cache->enabled && AssetCache::accepts(type, asset)) cache->set(id, type, asset);
    return asset;
}

rt::Dynamic Assets::getAudioBuffer(const rt::String& id, bool useCache) {
    rt::Dynamic v = getAsset(id, rt::String("SOUND"), useCache);
    // A value of the wrong kind becomes null here instead of reaching the caller.
    return isValidAudio(v) ? v : rt::Dynamic();
}

rt::Ref<Bytes> Assets::getBytes(const rt::String& id) {
    return getAsset(id, rt::String("BINARY"), false).as<Bytes>();
}

rt::Dynamic Assets::getImage(const rt::String& id, bool useCache) {
    rt::Dynamic v = getAsset(id, rt::String("IMAGE"), useCache);
    // Only the kind is checked, so an image without a buffer is still returned, unlike in
    // `isValidImage`.
    return v.as<graphics::Image>() ? v : rt::Dynamic();
}

rt::Dynamic Assets::getFont(const rt::String& id, bool useCache) {
    rt::Dynamic v = getAsset(id, rt::String("FONT"), useCache);
    return v.as<text::Font>() ? v : rt::Dynamic();
}

rt::String Assets::getText(const rt::String& id) {
    rt::Dynamic v = getAsset(id, rt::String("TEXT"), false);
    // Null is kept as a null string, which tells a missing text from an empty one.
    return v.isNull() ? rt::String() : v.toString();
}

rt::String Assets::getPath(const rt::String& id) {
    rt::Ref<AssetLibrary> library;
    rt::String symbol, name;
    if (!resolve(id, library, symbol, name)) {
        report(libraryNotFound_(name).str());
        return {};
    }
    // The null type leaves the kind open, since a path is wanted whatever the asset is.
    if (!library->exists(symbol, rt::String())) {
        report("There is no asset with an ID of " + quoted(id));
        return {};
    }
    return library->getPath(symbol);
}

rt::Ref<rt::Array> Assets::list(const rt::String& type) {
    auto out = rt::make<rt::Array>();
    for (const auto& f : libraries->fields()) {
        auto library = f.value.as<AssetLibrary>();
        // Entries that hold no library are skipped. Ids are added just as the libraries give them,
        // so one that two libraries share is listed twice.
        if (!library) continue;
        if (auto ids = library->list(type))
            for (auto& id : ids->items) out->push(id);
    }
    return out;
}

// Lookup failures come back as failed futures, where `getAsset` reports them and returns null.
rt::Ref<app::Future> Assets::loadAsset(const rt::String& id, const rt::String& type, bool useCache) {
    rt::Dynamic hit;
    // A null hit with no cache entry behind it comes from a type the cache does not handle, and it
    // gives a null pointer, not a future. Callers that pass their own type must check for that.
    if (fromCache(id, type, useCache, hit))
        return hit.isNull() && !cache->exists(id, type) ? nullptr : app::Future::withValue(hit);
    rt::Ref<AssetLibrary> library;
    rt::String symbol, name;
    if (!resolve(id, library, symbol, name)) return app::Future::withError(libraryNotFound_(name));
    if (!library->exists(symbol, type))
        return app::Future::withError(rt::String("There is no " + typeName(type) + " asset with an ID of " + quoted(id)));
    rt::Ref<app::Future> f = library->loadAsset(symbol, type);
    // An asset that arrives after its library was unloaded (or replaced) is not cached: unloading
    // cleared the library's entries, and a stale one would shadow the next library of that name.
    rt::WeakRef<AssetLibrary> from(library);
    // The handler is attached before the future is returned, so it is in place ahead of any the
    // caller adds.
    if (f && useCache && cache->enabled)
        f->onComplete([id, type, name, from](rt::Dynamic v) {
            rt::Ref<AssetLibrary> still = from.lock();
            // If "ui" is replaced while "ui:logo" loads, `getLibrary` gives the new library, the
            // comparison fails and nothing is stored. The caller's future still delivers the
            // asset.
            if (still && getLibrary(name) == still && AssetCache::accepts(type, v)) cache->set(id, type, v);
        });
    return f;
}

// The typed loaders only fix the type and pass the future on. They do not check the kind of the
// result as the `get` methods do.
rt::Ref<app::Future> Assets::loadAudioBuffer(const rt::String& id, bool useCache) {
    return loadAsset(id, rt::String("SOUND"), useCache);
}

rt::Ref<app::Future> Assets::loadBytes(const rt::String& id) { return loadAsset(id, rt::String("BINARY"), false); }

rt::Ref<app::Future> Assets::loadFont(const rt::String& id, bool useCache) {
    return loadAsset(id, rt::String("FONT"), useCache);
}

rt::Ref<app::Future> Assets::loadImage(const rt::String& id, bool useCache) {
    return loadAsset(id, rt::String("IMAGE"), useCache);
}

rt::Ref<app::Future> Assets::loadText(const rt::String& id) { return loadAsset(id, rt::String("TEXT"), false); }

rt::Ref<app::Future> Assets::loadLibrary(const rt::String& name) {
    auto promise = rt::make<app::Promise<rt::Dynamic>>();
    // A library that is already registered is asked to load again, and no file is read.
    if (rt::Ref<AssetLibrary> library = getLibrary(name)) return library->load();
    auto registerLoaded = [promise, name](const rt::Ref<AssetLibrary>& library) {
        // The library is entered before its own loading ends, so `getLibrary` can find it
        // meanwhile. The promise follows `load`, so callers wait for the library's contents and
        // not just for its file.
        libraries->set(name, rt::Dynamic(library));
        library->onChange->add([] { onChange->dispatch(); });
        promise->completeWith(library->load());
    };
    // A bundle or a manifest read on a worker becomes the library. The source is checked by `is`; `open`
    // throws or gives null when it cannot make a library of it. Every failure first logs its reason with
    // the file's path.
    auto finish = [&](const rt::String& path, const rt::Ref<app::Future>& f, const char* unreadable,
                      bool (*is)(const rt::Dynamic&), std::function<rt::Ref<AssetLibrary>(const rt::Dynamic&)> open) {
        // These captures are copies because the callback may run after `loadLibrary` has returned.
        // `finish` itself may capture by reference, as it is called only before that.
        f->onComplete([promise, name, path, registerLoaded, unreadable, is, open](rt::Dynamic v) {
            // `reason` goes to the log and `error` to the promise. The caller must return after
            // it, or a failed library would be registered as well.
            auto fail = [&](const rt::Dynamic& reason, const rt::Dynamic& error) {
                logReason(name, path, reason);
                promise->error(error);
            };
            if (!is(v)) {
                rt::String error(unreadable + quoted(name));
                return fail(error, error);
            }
            rt::Ref<AssetLibrary> library;
            // An exception from `open` has to end here, otherwise the promise would be left
            // without a result.
            try {
                library = open(v);
            } catch (...) {
                rt::Dynamic error = app::caughtValue_();
                return fail(error, error);
            }
            if (!library) {
                rt::String error("Cannot open library " + quoted(name));
                return fail(error, error);
            }
            registerLoaded(library);
        });
        f->onError([promise, name, path](rt::Dynamic error) {
            // The read's own error goes to the log, while the promise fails with general words
            // that name only the library.
            logReason(name, path, error);
            promise->error(rt::String("There is no asset library with an ID of " + quoted(name)));
        });
        return promise->future;
    };
    if (bundlePaths->has(name.view())) {
        rt::String path = bundlePaths->get(name.view()).toString();
        return finish(path, AssetBundle::loadFromFile(path), "Cannot load bundle for library ",
                      [](const rt::Dynamic& v) { return static_cast<bool>(v.as<AssetBundle>()); },
                      [](const rt::Dynamic& v) {
                          rt::Ref<AssetLibrary> library = AssetLibrary::fromBundle(v.as<AssetBundle>());
                          // The null check comes first because `fromBundle` may give no library,
                          // which `finish` then turns into a failure.
                          if (library && !folder_.isNull()) library->folder_ = folder_;
                          return library;
                      });
    }
    rt::String path, root;
    // A listed path comes first, then a name that is itself a bundle folder, then the name as a
    // file path. "assets/ui.bundle" reads "assets/ui.bundle/library.json" with root
    // "assets/ui.bundle", and "assets/ui.json" reads itself with root "assets".
    if (libraryPaths->has(name.view())) {
        path = libraryPaths->get(name.view()).toString();
        root = directoryOf(path);
    } else if (name.endsWith(".bundle")) {
        path = rt::String(name.str() + "/library.json");
        root = name;
    } else {
        path = name;
        root = directoryOf(name);
    }
    rt::Ref<app::Future> f;
    // Something thrown while the read is being started becomes a failed future too, so callers
    // have one way to handle errors.
    try {
        f = AssetManifest::loadFromFile(path, root);
    } catch (...) {
        return app::Future::withError(app::caughtValue_());
    }
    if (!f) return app::Future::withError(rt::String("There is no asset library with an ID of " + quoted(name)));
    return finish(path, f, "Cannot parse asset manifest for library ",
                  [](const rt::Dynamic& v) { return static_cast<bool>(v.as<AssetManifest>()); },
                  [](const rt::Dynamic& v) {
                      rt::Ref<AssetManifest> manifest = v.as<AssetManifest>();
                      // Set before `fromManifest`, because the library takes the folder it reads
                      // beneath from the manifest.
                      if (!folder_.isNull()) manifest->folder_ = folder_;
                      return AssetLibrary::fromManifest(manifest);
                  });
}

void Assets::registerLibrary(const rt::String& name, const rt::Ref<AssetLibrary>& library) {
    if (libraries->has(name.view())) {
        // Registering the same library again must change nothing: going on would unload it and
        // then store it unloaded.
        if (libraries->get(name.view()).as<AssetLibrary>() == library) return;
        // A different library under the same name is unloaded first, which also detaches its
        // change handler.
        unloadLibrary(name);
    }
    if (library) library->onChange->add(&Assets::library_onChange);
    libraries->set(name, rt::Dynamic(library));
}

void Assets::unloadLibrary(const rt::String& input) {
    rt::String name = orDefault(input);
    if (auto library = libraries->get(name.view()).as<AssetLibrary>()) {
        // The colon ends the prefix, so clearing "ui:" does not match ids such as "ui2:logo".
        cache->clear(rt::String(name.str() + ":"));
        // Detached before `unload`, so a change the library signals while unloading does not come
        // back through `library_onChange`.
        library->onChange->remove(&Assets::library_onChange);
        library->unload();
    }
    // Outside the test above, so an entry that holds a null library is removed as well.
    libraries->remove(name.view());
}

void Assets::library_onChange() {
    // The handler is not told which library changed, so it clears the whole cache. This comes
    // before the dispatch, or listeners that fetch again at once could be given old entries.
    cache->clear();
    onChange->dispatch();
}

void Assets::registerClass() {
    struct Tag : rt::Object {};
    // The fields are bound by address, so they still lead to the current objects after the reset
    // hook has replaced them.
    rt::ClassBuilder<Tag>("plat.utils.Assets")
        .staticField("cache", &cache)
        .staticField("libraries", &libraries)
        .staticField("bundlePaths", &bundlePaths)
        .staticField("libraryPaths", &libraryPaths)
        .staticField("onChange", &onChange)
        .staticMethod("exists", &Assets::exists)
        .staticMethod("isLocal", &Assets::isLocal, rt::defaults(true))  // useCache: true when missing or null
        .staticMethod("isValidAudio", &Assets::isValidAudio)
        .staticMethod("isValidImage", &Assets::isValidImage)
        .staticMethod("getAudioBuffer", &Assets::getAudioBuffer, rt::defaults(true))
        .staticMethod("getAsset", &Assets::getAsset)
        .staticMethod("getBytes", &Assets::getBytes)
        .staticMethod("getImage", &Assets::getImage, rt::defaults(true))
        .staticMethod("getFont", &Assets::getFont, rt::defaults(true))
        .staticMethod("getText", &Assets::getText)
        .staticMethod("getPath", &Assets::getPath)
        .staticMethod("list", &Assets::list)
        .staticMethod("loadAsset", &Assets::loadAsset)
        .staticMethod("loadAudioBuffer", &Assets::loadAudioBuffer, rt::defaults(true))
        .staticMethod("loadBytes", &Assets::loadBytes)
        .staticMethod("loadFont", &Assets::loadFont, rt::defaults(true))
        .staticMethod("loadImage", &Assets::loadImage, rt::defaults(true))
        .staticMethod("loadText", &Assets::loadText)
        .staticMethod("getLibrary", &Assets::getLibrary)
        .staticMethod("hasLibrary", &Assets::hasLibrary)
        .staticMethod("loadLibrary", &Assets::loadLibrary)
        .staticMethod("registerLibrary", &Assets::registerLibrary)
        .staticMethod("unloadLibrary", &Assets::unloadLibrary)
        .staticMethod("library_onChange", &Assets::library_onChange)
        .staticMethod("__libraryNotFound", &Assets::libraryNotFound_);
    AssetCache::registerClass();
    LibrarySymbol::registerClass();
    // Puts the static state back to its starting values. A new static member needs a line here as
    // well, or its value would outlast a reset.
    rt::Registry::addResetHook([] {
        cache = rt::make<AssetCache>();
        libraries = rt::make<rt::Anon>();
        bundlePaths = rt::make<rt::Anon>();
        libraryPaths = rt::make<rt::Anon>();
        gLoadFailures.clear();
        onChange = rt::make<app::Event_Void_Void>();
        folder_ = rt::String();
    });
}

}  // namespace plat::utils
