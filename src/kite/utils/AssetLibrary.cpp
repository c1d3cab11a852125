/*
 * Puts display-level libraries on top of platform ones. A library either serves assets from its
 * inherited tables or, when proxy_ is set, forwards each asset operation to the platform library
 * it wraps. The factories first obtain a platform library or manifest and then pass through
 * displayLevel_, which decides whether wrapping is needed. The from... functions return a library
 * without calling load() on it, while the load... ones chain manifest reading, wrapping and
 * loading, and deliver the library itself as the future's value.
 */
#include "kite/utils/AssetLibrary.h"

#include "kite/display/MovieClip.h"
#include "kite/utils/ByteArrayData.h"
#include "plat/app/Future.h"
#include "plat/utils/AssetBundle.h"
#include "plat/utils/AssetManifest.h"
#include "plat/utils/Bytes.h"
#include "runtime/ClassBuilder.h"

namespace kite::utils {

using Base = plat::utils::AssetLibrary;
using plat::app::Future;

AssetLibrary::AssetLibrary() = default;
AssetLibrary::~AssetLibrary() = default;

// Each asset operation goes to the proxy when there is one, else to this library's own tables.
bool AssetLibrary::exists(const rt::String& id, const rt::String& type) {
    // The Base qualifier is essential here and in the methods below: an unqualified call would
    // enter this same method again and never end.
    return proxy_ ? proxy_->exists(id, type) : Base::exists(id, type);
}
rt::Dynamic AssetLibrary::getAsset(const rt::String& id, const rt::String& type) {
    return proxy_ ? proxy_->getAsset(id, type) : Base::getAsset(id, type);
}
rt::Dynamic AssetLibrary::getAudioBuffer(const rt::String& id) {
    return proxy_ ? proxy_->getAudioBuffer(id) : Base::getAudioBuffer(id);
}
rt::Ref<plat::utils::Bytes> AssetLibrary::getBytes(const rt::String& id) {
    return proxy_ ? proxy_->getBytes(id) : Base::getBytes(id);
}
rt::Dynamic AssetLibrary::getFont(const rt::String& id) { return proxy_ ? proxy_->getFont(id) : Base::getFont(id); }
rt::Dynamic AssetLibrary::getImage(const rt::String& id) { return proxy_ ? proxy_->getImage(id) : Base::getImage(id); }
rt::String AssetLibrary::getPath(const rt::String& id) { return proxy_ ? proxy_->getPath(id) : Base::getPath(id); }
rt::String AssetLibrary::getText(const rt::String& id) { return proxy_ ? proxy_->getText(id) : Base::getText(id); }
bool AssetLibrary::isLocal(const rt::String& id, const rt::String& type) {
    return proxy_ ? proxy_->isLocal(id, type) : Base::isLocal(id, type);
}
rt::Ref<rt::Array> AssetLibrary::list(const rt::String& type) { return proxy_ ? proxy_->list(type) : Base::list(type); }
rt::Ref<Future> AssetLibrary::loadAsset(const rt::String& id, const rt::String& type) {
    return proxy_ ? proxy_->loadAsset(id, type) : Base::loadAsset(id, type);
}
// With a proxy, the loaded state lives in the wrapped library and this object's own load is not
// run. That is why the lookups must follow the same proxy test: they have to ask the object that
// was loaded.
rt::Ref<Future> AssetLibrary::load() { return proxy_ ? proxy_->load() : Base::load(); }
rt::Ref<Future> AssetLibrary::loadAudioBuffer(const rt::String& id) {
    return proxy_ ? proxy_->loadAudioBuffer(id) : Base::loadAudioBuffer(id);
}
rt::Ref<Future> AssetLibrary::loadBytes(const rt::String& id) {
    return proxy_ ? proxy_->loadBytes(id) : Base::loadBytes(id);
}
rt::Ref<Future> AssetLibrary::loadFont(const rt::String& id) { return proxy_ ? proxy_->loadFont(id) : Base::loadFont(id); }
rt::Ref<Future> AssetLibrary::loadImage(const rt::String& id) {
    return proxy_ ? proxy_->loadImage(id) : Base::loadImage(id);
}
rt::Ref<Future> AssetLibrary::loadText(const rt::String& id) { return proxy_ ? proxy_->loadText(id) : Base::loadText(id); }
void AssetLibrary::unload() {
    // Only one of the two levels is unloaded, matching the one that load() filled. Setting or
    // changing proxy_ between the two calls would unload a different library from the one loaded.
    if (proxy_) proxy_->unload();
    else Base::unload();
}

// Neither argument is looked at and the proxy is not asked, so this level always reports that
// nothing was bound.
bool AssetLibrary::bind(const rt::String&, const rt::Ref<rt::Object>&) { return false; }

// Movie clips are not forwarded to the proxy either; at this level the answer is null for whatever
// id is given.
rt::Ref<display::MovieClip> AssetLibrary::getMovieClip(const rt::String&) { return nullptr; }

// The clip is fetched during the call and then wrapped, so a null clip arrives as a successful
// future holding null, not as an error.
rt::Ref<Future> AssetLibrary::loadMovieClip(const rt::String& id) { return Future::withValue(rt::Dynamic(getMovieClip(id))); }

// Gives a platform library the display-level type. Null stays null, so a factory that got no
// library passes that on to its caller.
rt::Ref<AssetLibrary> AssetLibrary::displayLevel_(const rt::Ref<plat::utils::AssetLibrary>& library) {
    if (!library) return nullptr;
    // A library that already has the display type is returned as the same object, which keeps its
    // identity and its own overrides and avoids a second forwarding layer.
    if (auto* same = dynamic_cast<AssetLibrary*>(library.get())) return rt::Ref<AssetLibrary>(same);
    auto wrapper = rt::make<AssetLibrary>();
    // From here on the wrapper's own tables go unused, since a set proxy_ diverts the asset
    // operations. The wrapper holds a reference to the library it forwards to.
    wrapper->proxy_ = library;
    return wrapper;
}

rt::Ref<AssetLibrary> AssetLibrary::fromBundle(const rt::Ref<plat::utils::AssetBundle>& bundle) {
    return displayLevel_(Base::fromBundle(bundle));
}

rt::Ref<AssetLibrary> AssetLibrary::fromManifest(const rt::Ref<plat::utils::AssetManifest>& manifest) {
    return displayLevel_(Base::fromManifest(manifest));
}

rt::Ref<AssetLibrary> AssetLibrary::fromBytes(const rt::Ref<ByteArrayData>& bytes, const rt::String& rootPath) {
    return fromManifest(plat::utils::AssetManifest::fromBytes(bytes, rootPath));
}

rt::Ref<AssetLibrary> AssetLibrary::fromFile(const rt::String& path, const rt::String& rootPath) {
    return fromManifest(plat::utils::AssetManifest::fromFile(path, rootPath));
}

rt::Ref<Future> AssetLibrary::loadFromManifest(const rt::Ref<plat::utils::AssetManifest>& manifest) {
    rt::Ref<AssetLibrary> library = fromManifest(manifest);
    // This test must precede load(), because fromManifest returns null when no library could be
    // made. The asynchronous caller then gets a failed future in place of a null one.
    if (!library) return Future::withError(rt::String("Could not load asset manifest"));
    // The value load() produces is discarded and replaced by the library, so callers receive the
    // display-level object even when the proxy did the loading. Capturing the reference by value
    // keeps the library alive until the continuation has run.
    return library->load()->then([library](rt::Dynamic) { return Future::withValue(rt::Dynamic(library)); });
}

namespace {
// Shared second stage of the two loaders below: it takes the manifest out of the untyped value and
// joins the ordinary manifest path, including its error for a missing library.
rt::Ref<Future> fromLoadedManifest(rt::Dynamic manifest) {
    return AssetLibrary::loadFromManifest(manifest.as<plat::utils::AssetManifest>());
}
}  // namespace

rt::Ref<Future> AssetLibrary::loadFromBytes(const rt::Ref<ByteArrayData>& bytes, const rt::String& rootPath) {
    // The root path is used up in the manifest stage, so the continuation needs only the manifest.
    return plat::utils::AssetManifest::loadFromBytes(bytes, rootPath)->then(fromLoadedManifest);
}

rt::Ref<Future> AssetLibrary::loadFromFile(const rt::String& path, const rt::String& rootPath) {
    return plat::utils::AssetManifest::loadFromFile(path, rootPath)->then(fromLoadedManifest);
}

void AssetLibrary::registerClass() {
    rt::ClassBuilder<AssetLibrary, plat::utils::AssetLibrary>("kite.utils.AssetLibrary")
        .constructor<>()
        .property(
            "__proxy", [](const AssetLibrary& l) { return l.proxy_; },
            [](AssetLibrary& l, const rt::Dynamic& v) {
                // Assigning by name redirects later operations at once, and assigning null returns
                // the library to its own tables. The setter answers with the stored reference, not
                // with the raw value passed in.
                l.proxy_ = v.as<plat::utils::AssetLibrary>();
                return rt::Dynamic(l.proxy_);
            },
            rt::listed)
        .method("bind", &AssetLibrary::bind)
        .method("getMovieClip", &AssetLibrary::getMovieClip)
        .method("loadMovieClip", &AssetLibrary::loadMovieClip)
        .staticMethod("fromBundle", &AssetLibrary::fromBundle)
        .staticMethod("fromManifest", &AssetLibrary::fromManifest)
        .staticMethod("fromBytes", &AssetLibrary::fromBytes)
        .staticMethod("fromFile", &AssetLibrary::fromFile)
        .staticMethod("loadFromManifest", &AssetLibrary::loadFromManifest)
        .staticMethod("loadFromBytes", &AssetLibrary::loadFromBytes)
        .staticMethod("loadFromFile", &AssetLibrary::loadFromFile);
}

}  // namespace kite::utils
