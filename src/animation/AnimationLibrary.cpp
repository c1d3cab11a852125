/*
 * Loads an exported animation document and serves its symbols, movie clips and images. load
 * fetches the text, completeLoad_ has readDocument_ turn it into the symbol tables, and then the
 * base class loads the remaining assets. Until the document is read the tables are empty
 * optionals, and lookups answer null or defer to the base. Images whose transparency lies in a
 * second file are merged on first use, with alphaCheck recording the paths already settled.
 * Libraries enter a shared registry when constructed and stay there until unloaded, replaced or
 * reset.
 */
#include "animation/AnimationLibrary.h"

#include "runtime/Anon.h"

#include "animation/AnimationBitmapSymbol.h"
#include "animation/AnimationButtonSymbol.h"
#include "animation/AnimationDynamicTextSymbol.h"
#include "animation/AnimationFontSymbol.h"
#include "animation/AnimationShapeSymbol.h"
#include "animation/AnimationSpriteSymbol.h"
#include "animation/AnimationStaticTextSymbol.h"
#include "animation/_internal/LibraryReader.h"
#include "kite/display/MovieClip.h"
#include "kite/utils/AssetCache.h"
#include "kite/utils/Assets.h"
#include "plat/app/Future.h"
#include "plat/app/Promise.h"
#include "plat/graphics/Image.h"
#include "plat/graphics/ImageBuffer.h"
#include "plat/graphics/ImageChannel.h"
#include "plat/math/Rectangle.h"
#include "plat/math/Vector2.h"
#include "plat/net/HTTPRequest.h"
#include "plat/utils/AssetBundle.h"
#include "plat/utils/AssetManifest.h"
#include "plat/utils/_internal/AssetRecords.h"
#include "runtime/Anon.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"

namespace animation {

namespace {

using Base = kite::utils::AssetLibrary;
using plat::app::Future;
using LibraryPromise = plat::app::Promise<rt::Dynamic>;

// Null and empty text share the key "", so a null string can be used with the maps.
std::string keyOf(const rt::String& s) { return s.isNull() ? std::string() : s.str(); }

}  // namespace

// The map is created on first use, so it does not depend on the order in which static objects are
// initialised. It holds strong references and therefore keeps its libraries alive.
std::unordered_map<std::string, rt::Ref<AnimationLibrary>>& AnimationLibrary::instances() {
    static std::unordered_map<std::string, rt::Ref<AnimationLibrary>> map;
    return map;
}

// A library with a uuid already in the registry takes over that entry. With id "a" and no uuid,
// instanceID is "a" while the registry key is "".
AnimationLibrary::AnimationLibrary(const rt::String& id, const rt::String& uuid)
    : id(id), uuid(uuid), instanceID(uuid.isNull() ? id : uuid), rootPath("") {
    // A library made without a uuid is kept under the empty key.
    instances()[keyOf(uuid)] = rt::Ref<AnimationLibrary>(this);
}

AnimationLibrary::~AnimationLibrary() = default;

// Null both before the document is read and for an id it does not contain, so callers need just
// one test.
rt::Ref<AnimationSymbol> AnimationLibrary::symbol(int32_t symbolId) const {
    if (!symbols) return nullptr;
    auto it = symbols->find(symbolId);
    return it == symbols->end() ? nullptr : it->second;
}

void AnimationLibrary::sumSizes_() {
    // Summed in double precision and truncated after each addition, as the progress total always was.
    double total = 0;
    // Entries without a path are left out and a missing size adds 0: sizes 10, absent and 5 give
    // 15.
    for (const plat::utils::AssetEntry& e : entries())
        if (e.path) total = static_cast<double>(rt::num::truncToInt32(total + e.size.value_or(0)));
    bytesTotal = rt::num::truncToInt32(total);
}

// The root path is kept for load, which needs it to place a document that no record names.
void AnimationLibrary::fromManifest_(const rt::Ref<plat::utils::AssetManifest>& manifest) {
    rootPath = manifest->rootPath;
    Base::fromManifest_(manifest);
    // The base gives an asset without a size a default; the total counts it as 0.
    double total = 0;
    for (const plat::utils::_internal::AssetRecord& r : manifest->records_())
        if (r.has(plat::utils::_internal::AssetRecord::Path) && r.has(plat::utils::_internal::AssetRecord::Size))
            total = static_cast<double>(rt::num::truncToInt32(total + r.size));
    // Assigned after the base call, so that this total replaces any the base has worked out.
    bytesTotal = rt::num::truncToInt32(total);
}

// The returned future completes with the library itself, once both the document and the base's
// assets are loaded. An error in either stage goes to the same promise.
rt::Ref<Future> AnimationLibrary::load() {
    // A library made from a bundle never passed through fromManifest_: its sizes are summed here.
    if (bytesTotal == 0) sumSizes_();
    if (!id.isNull()) entry(id).preload = true;
    auto promise = rt::make<LibraryPromise>();
    // While this is set, loadImage passes straight to the base and does no merging. It is cleared
    // when the base load completes.
    preloading = true;
    // The callback holds this reference, so the library outlives the wait for its text even if it
    // is unloaded meanwhile.
    rt::Ref<AnimationLibrary> self(this);
    auto onText = [self, promise](rt::Dynamic text) { self->completeLoad_(promise, text); };
    auto onError = [promise](rt::Dynamic error) { promise->error(error); };
    if (Base::exists(id, rt::String("TEXT")) || Base::exists(id, rt::String("BINARY"))) {
        Base::loadText(id)->onComplete(onText)->onError(onError);
    } else {
        // The document is not known as a text or binary asset here, so the entries that have a
        // path are marked for preloading before it is fetched.
        for (const plat::utils::AssetEntry& e : entries())
            if (e.path) entry(e.id).preload = true;
        // A document that a record names is read as the record's file; one of no record beneath the
        // library's folder, as a record's path is, unless the request layer fetches it as an address.
        const plat::utils::AssetEntry* e = find(id);
        const bool rooted = !rootPath.isNull() && !rootPath.empty();
        // Root "lib" and id "a.json" give "lib/a.json"; with no root the id stands alone.
        rt::String location = rooted && !id.isNull() ? rt::String(rootPath.str() + "/" + id.str()) : id;
        // The order of the tests matters: a record with a path wins, then a null location or one
        // that is an address goes to the HTTP request, and anything else is read beneath the root
        // folder.
        rt::Ref<Future> text;
        if (e && e->path) text = Base::loadText(id);
        else if (location.isNull() || plat::net::AbstractHTTPRequest::isUrl_(location.view()))
            text = rt::make<plat::net::HTTPRequest_String>()->load(location);
        else text = loadTextIn_(rootPath, id);
        text->onComplete(onText)->onError(onError);
    }
    return promise->future;
}

// Runs once the text has arrived. The document must be read before the base load starts, so that
// text which cannot be read ends the load here.
void AnimationLibrary::completeLoad_(const rt::Ref<LibraryPromise>& promise, const rt::Dynamic& text) {
    try {
        readDocument_(text.isNull() ? rt::String() : text.toString());
    } catch (...) {
        // Bad data fails the load; nothing is registered and the process goes on.
        promise->error(plat::app::caughtValue_());
        return;
    }
    rt::Ref<AnimationLibrary> self(this);
    // load_ is the base's load. Calling load here would fetch the document again and never reach
    // the assets.
    load_()
        ->onProgress([promise](int32_t loaded, int32_t total) { promise->progress(loaded, total); })
        ->onError([promise](rt::Dynamic error) { promise->error(error); })
        ->onComplete([self, promise](rt::Dynamic) {
            // Cleared before the promise completes, so a listener that calls loadImage at once
            // gets the merging path.
            self->preloading = false;
            promise->complete(rt::Dynamic(self));
        });
}

void AnimationLibrary::readDocument_(const rt::String& text) {
    entry(id).cached[plat::utils::AssetEntry::CachedText] = rt::Dynamic(text);
    // Every record is read before anything is registered, so a refused document changes nothing.
    reader::Read doc = reader::read(text.isNull() ? std::string_view() : text.view(), id.view());
    // Refers to the list inside doc, which must stay alive and unmoved for the rest of the method.
    // Moving the bitmaps out below does not touch it.
    const std::vector<rt::Ref<AnimationSymbol>>& read = doc.symbols;

    frameRate = doc.frameRate;
    // The root is an index into the records, not a symbol id. A negative index, one past the end
    // (3 of 3 records) or a record that is no sprite leaves the root null.
    root = doc.root >= 0 && static_cast<std::size_t>(doc.root) < read.size()
               ? rt::cast<AnimationSpriteSymbol>(read[static_cast<std::size_t>(doc.root)])
               : nullptr;
    // Emplacing replaces the earlier tables and also marks the document as read, which is what
    // exists, list, getMovieClip and unload test.
    symbols.emplace().reserve(read.size());
    symbolsByClassName.emplace().reserve(read.size());
    bitmapSymbols.emplace(std::move(doc.bitmaps));
    // Lets an image be asked for by class name as well as by path. If two bitmaps share a class
    // name, the later path is kept.
    for (const auto& bitmap : *bitmapSymbols)
        if (!bitmap->className.isNull()) bitmapClassNames[bitmap->className.str()] = bitmap->path;
    for (const rt::Ref<AnimationSymbol>& s : read) {
        // The list can hold empty slots, which are skipped. For a repeated id or class name the
        // last record wins.
        if (!s) continue;
        (*symbols)[s->id] = s;
        if (!s->className.isNull()) {
            (*symbolsByClassName)[s->className] = s;
            // Instances of the class made elsewhere bind to this library's symbol.
            if (kite::utils::Assets::libraryBindings)
                kite::utils::Assets::registerBinding(s->className, rt::Ref<Base>(this));
        }
    }
}

// Before the document is read the base answers. Afterwards images, movie clips and requests of no
// type are judged by class name, and the empty name stands for the root clip; other types still go
// to the base.
bool AnimationLibrary::exists(const rt::String& assetId, const rt::String& type) {
    if (!symbols) return Base::exists(assetId, type);
    if (type == "MOVIE_CLIP" && !assetId.isNull() && assetId.str().empty()) return true;
    if (type.isNull() || type == "IMAGE" || type == "MOVIE_CLIP")
        return !assetId.isNull() && symbolsByClassName->contains(assetId.view());
    return Base::exists(assetId, type);
}

// The type is ignored. The leading empty string is the name under which getMovieClip returns the
// root.
rt::Ref<rt::Array> AnimationLibrary::list(const rt::String&) {
    auto out = rt::make<rt::Array>();
    if (!symbols) return out;
    out->push(rt::Dynamic(rt::String("")));
    for (const auto& entry : *symbolsByClassName) out->push(rt::Dynamic(entry.first));
    return out;
}

// A known class name becomes its bitmap's path, and anything else is taken to be a path already.
// The null test is needed because keyOf turns null into "", which could be a key of the map.
rt::String AnimationLibrary::imagePath_(const rt::String& assetId) const {
    auto it = bitmapClassNames.find(keyOf(assetId));
    return it != bitmapClassNames.end() && !assetId.isNull() ? it->second : assetId;
}

// Finds the first bitmap symbol on this path that names an alpha image. Null means there is
// nothing to merge.
rt::Ref<AnimationBitmapSymbol> AnimationLibrary::alphaSymbolFor_(const rt::String& path) const {
    if (!bitmapSymbols) return nullptr;
    for (const auto& s : *bitmapSymbols)
        if (s->path == path && !s->alpha.isNull()) return s;
    return nullptr;
}

void AnimationLibrary::cacheMerged_(const rt::String& path, const rt::String& alphaPath,
                                    const rt::Ref<plat::graphics::Image>& image) {
    entry(path).cached[plat::utils::AssetEntry::CachedImage] = rt::Dynamic(image);
    // The mask now lives in the merged image, so its own cached copy is dropped. find is used
    // because the alpha path may have no entry.
    if (plat::utils::AssetEntry* e = find(alphaPath)) e->cached[plat::utils::AssetEntry::CachedImage].reset();
    alphaCheck[keyOf(path)] = true;
}

// Merges the alpha image into the colour image on the first request for a path and caches the
// result. Later requests find the path in alphaCheck and go to the base, so the channel is not
// copied twice.
rt::Dynamic AnimationLibrary::getImage(const rt::String& assetId) {
    rt::String path = imagePath_(assetId);
    if (!alphaCheck.count(keyOf(path))) {
        if (auto s = alphaSymbolFor_(path)) {
            auto image = Base::getImage(path).as<plat::graphics::Image>();
            auto alpha = Base::getImage(s->alpha).as<plat::graphics::Image>();
            if (image) {
                // A missing alpha image does not stop this: copyChannel_ then sets just the
                // premultiplied flag, and the image is cached as settled.
                copyChannel_(image, alpha);
                cacheMerged_(path, s->alpha, image);
                return rt::Dynamic(image);
            }
        }
        // No symbol merges into this path (or it has no image): settled as it is.
        alphaCheck[keyOf(path)] = true;
    }
    return Base::getImage(path);
}

// The asynchronous counterpart of getImage. During preloading, or for a settled path, the base's
// future is returned as it is; otherwise the colour and alpha images are loaded in turn and
// merged.
rt::Ref<Future> AnimationLibrary::loadImage(const rt::String& assetId) {
    rt::String path = imagePath_(assetId);
    if (preloading || alphaCheck.count(keyOf(path))) return Base::loadImage(path);
    auto s = alphaSymbolFor_(path);
    if (!s) {
        alphaCheck[keyOf(path)] = true;
        return Base::loadImage(path);
    }
    // Only the finished merge marks the path, so a getImage meanwhile still merges.
    auto promise = rt::make<LibraryPromise>();
    rt::Ref<AnimationLibrary> self(this);
    rt::String alphaPath = s->alpha;
    auto fail = [promise](rt::Dynamic error) { promise->error(error); };
    Base::loadImage(path)
        ->onError(fail)
        ->onComplete([self, promise, path, alphaPath, fail](rt::Dynamic value) {
            // Starts only after the colour image has arrived, and a failure of either load fails
            // the promise. The base is named explicitly so that the alpha path does not go through
            // this class's merging.
            self->Base::loadImage(alphaPath)->onError(fail)->onComplete(
                [self, promise, path, alphaPath, value](rt::Dynamic alphaValue) {
                    auto image = value.as<plat::graphics::Image>();
                    // A value that is no image is passed on unmerged, and its path stays
                    // unsettled.
                    if (image) {
                        self->copyChannel_(image, alphaValue.as<plat::graphics::Image>());
                        self->cacheMerged_(path, alphaPath, image);
                    }
                    // The merge changed the image in place, so the value loaded first already
                    // carries the new alpha.
                    promise->complete(value);
                });
        });
    return promise->future;
}

void AnimationLibrary::copyChannel_(const rt::Ref<plat::graphics::Image>& image,
                                    const rt::Ref<plat::graphics::Image>& alpha) {
    if (!image) return;
    if (alpha) {
        // The image needs an alpha channel before one can be written into it.
        if (!image->get_transparent()) image->set_transparent(true);
        // The area copied is the alpha image's own, placed at the top left corner. A 10 by 10 mask
        // on a 20 by 20 image therefore covers one quarter of it.
        plat::math::Rectangle rect = alpha->get_rect();
        plat::math::Vector2 origin(0, 0);
        image->copyChannel(alpha.get(), &rect, &origin, plat::graphics::ImageChannel::RED,
                           plat::graphics::ImageChannel::ALPHA);
    }
    // Set with or without an alpha image. It marks the colours as already multiplied by alpha and
    // converts no pixels.
    if (image->buffer) image->buffer->premultiplied = true;
}

void AnimationLibrary::unload() {
    auto it = instances().find(keyOf(uuid));
    rt::Ref<AnimationLibrary> keep(this);  // the registry may hold the last reference
    // The entry goes only if it is still this library, since a newer one with the same uuid may
    // have taken the key.
    if (it != instances().end() && it->second.get() == this) instances().erase(it);
    if (!symbols) return;
    // The bindings of this library's class names that still name it go, in one pass over the bindings.
    if (kite::utils::Assets::libraryBindings) {
        const rt::Object* self = this;
        // Both tests are needed: a class name since bound to another library stays, and so does a
        // binding to this library under a name that is not in its table.
        kite::utils::Assets::libraryBindings->removeIf([&](const rt::Anon::Field& f) {
            return f.value.asObject() == self && !f.name.isNull() && symbolsByClassName &&
                   symbolsByClassName->contains(f.name.view());
        });
    }
    // bitmapSymbols is filled together with symbols in readDocument_, so the early return above
    // also guarantees that it has a value here.
    if (kite::utils::Assets::cache)
        for (const auto& bitmap : *bitmapSymbols) kite::utils::Assets::cache->removeBitmapData(bitmap->path);
}

// Connects an object made elsewhere to the symbol of its class, and returns false when the name is
// null or unknown. A display object is filled at once through initObject_; for anything else the
// symbol is just prepared by init_.
bool AnimationLibrary::bind(const rt::String& className, const rt::Ref<rt::Object>& instance) {
    if (!symbolsByClassName || className.isNull()) return false;
    auto it = symbolsByClassName->find(className.view());
    if (it == symbolsByClassName->end()) return false;
    if (auto object = rt::cast<kite::display::DisplayObject>(instance)) it->second->initObject_(this, object);
    else it->second->init_(this);
    return true;
}

// The empty name gives the root clip. A null or unknown name, or a symbol that is no sprite, gives
// null. A found sprite builds a new object on each call.
rt::Ref<kite::display::MovieClip> AnimationLibrary::getMovieClip(const rt::String& className) {
    if (!symbols) return nullptr;
    rt::Ref<AnimationSpriteSymbol> sprite;
    if (!className.isNull() && className.str().empty()) {
        sprite = root;
    } else if (!className.isNull()) {
        auto it = symbolsByClassName->find(className.view());
        if (it != symbolsByClassName->end()) sprite = rt::cast<AnimationSpriteSymbol>(it->second);
    }
    return sprite ? rt::cast<kite::display::MovieClip>(sprite->createObject_(this)) : nullptr;
}

// These two reach the base versions past the overrides, for completeLoad_ and for callers by name.
rt::Ref<Future> AnimationLibrary::load_() { return Base::load(); }
rt::Ref<Future> AnimationLibrary::loadImage_(const rt::String& assetId) { return Base::loadImage(assetId); }

// A null key finds the library most recently made without a uuid, if it is still registered.
rt::Ref<AnimationLibrary> AnimationLibrary::get(const rt::String& key) {
    auto it = instances().find(keyOf(key));
    return it == instances().end() ? nullptr : it->second;
}

rt::Ref<Future> AnimationLibrary::loadFromBundle(const rt::Ref<plat::utils::AssetBundle>& bundle) {
    rt::Ref<plat::utils::AssetLibrary> library;
    try {
        library = kite::utils::AssetLibrary::fromBundle(bundle);
    } catch (...) {
        // An exception becomes a failed future, so callers have a single way to learn of errors.
        return Future::withError(plat::app::caughtValue_());
    }
    if (auto animation = rt::cast<AnimationLibrary>(library)) return animation->load();
    return Future::withError(rt::Dynamic(rt::String("Bundle is not an AnimationLibrary")));
}

namespace {
// The shared end of the two loaders below: the callback answers with the future of the library's
// load, so the result is the library and not the bundle. A value of another type reaches
// loadFromBundle as null.
rt::Ref<Future> bundleThen(const rt::Ref<Future>& bundle) {
    return bundle->then([](rt::Dynamic value) {
        return AnimationLibrary::loadFromBundle(value.as<plat::utils::AssetBundle>());
    });
}
}  // namespace

rt::Ref<Future> AnimationLibrary::loadFromBytes(const rt::Ref<plat::utils::Bytes>& bytes) {
    return bundleThen(plat::utils::AssetBundle::loadFromBytes(bytes));
}

rt::Ref<Future> AnimationLibrary::loadFromFile(const rt::String& path) {
    return bundleThen(plat::utils::AssetBundle::loadFromFile(path));
}

// Drops the registry's references only. Class bindings and cached bitmaps are left alone, unlike
// in unload, and libraries referenced elsewhere live on.
void AnimationLibrary::reset_() { instances().clear(); }

void AnimationLibrary::registerClass() {
    using L = AnimationLibrary;
    rt::ClassBuilder<L, Base>("animation.AnimationLibrary")
        .factory([](const rt::Dynamic& id, const rt::Dynamic& uuid) {
            // Null stays a null string rather than being converted to text, because the
            // constructor tests uuid for null when it picks instanceID.
            auto str = [](const rt::Dynamic& d) { return d.isNull() ? rt::String() : d.toString(); };
            return rt::make<L>(str(id), str(uuid));
        })
        .field("id", &L::id)
        .field("uuid", &L::uuid)
        .field("instanceID", &L::instanceID)
        .field("rootPath", &L::rootPath)
        .field("frameRate", &L::frameRate)
        .field("root", &L::root)
        .field("preloading", &L::preloading)
        .property("symbols", [](const L& l) {
            // Null until a document is read. After that each read builds a new object, so changes
            // made to it do not reach the library's table.
            if (!l.symbols) return rt::Dynamic();
            auto out = rt::make<rt::Anon>();
            // Field names are text, so symbol 7 appears under "7".
            for (const auto& [id, symbol] : *l.symbols) out->set(rt::String(std::to_string(id)), rt::Dynamic(symbol));
            return rt::Dynamic(out);
        })
        .property("symbolsByClassName", [](const L& l) {
            if (!l.symbolsByClassName) return rt::Dynamic();
            auto out = rt::make<rt::Anon>();
            for (const auto& [name, symbol] : *l.symbolsByClassName) out->set(name, rt::Dynamic(symbol));
            return rt::Dynamic(out);
        })
        .property("bitmapSymbols", [](const L& l) {
            if (!l.bitmapSymbols) return rt::Dynamic();
            auto out = rt::make<rt::Array>();
            // Keeps the stored order, the same order in which alphaSymbolFor_ searches.
            for (const auto& b : *l.bitmapSymbols) out->push(rt::Dynamic(b));
            return rt::Dynamic(out);
        })
        .property("alphaCheck", [](const L& l) {
            // Unlike the tables above, this map exists from the start, so it reads as an empty
            // object and not as null.
            auto out = rt::make<rt::Anon>();
            for (const auto& [path, settled] : l.alphaCheck) out->set(rt::String(path), rt::Dynamic(settled));
            return rt::Dynamic(out);
        })
        .staticProperty("instances", [] {
            auto out = rt::make<rt::Anon>();
            // A library made without a uuid shows up under the empty name.
            for (const auto& [uuid, library] : instances()) out->set(rt::String(uuid), rt::Dynamic(library));
            return rt::Dynamic(out);
        })
        .method("getMovieClip", &L::getMovieClip)
        .method("__load", &L::load_)
        .method("__loadImage", &L::loadImage_)
        .method("__copyChannel", &L::copyChannel_)
        .method("__parseBitmap", [](L&, const rt::Dynamic& v) { return reader::bitmap(v); })
        .method("__parseButton", [](L&, const rt::Dynamic& v) { return reader::button(v); })
        .method("__parseDynamicText", [](L&, const rt::Dynamic& v) { return reader::dynamicText(v); })
        .method("__parseFont", [](L&, const rt::Dynamic& v) { return reader::font(v); })
        .method("__parseShape", [](L&, const rt::Dynamic& v) { return reader::shape(v); })
        .method("__parseSprite", [](L&, const rt::Dynamic& v) { return reader::sprite(v); })
        .method("__parseStaticText", [](L&, const rt::Dynamic& v) { return reader::staticText(v); })
        .method("__parseMatrix", [](L&, const rt::Dynamic& v) { return reader::matrix(v); })
        .method("__pixel", [](L&, const rt::Dynamic& v) { return reader::pixel(v); })
        .staticMethod("get", &L::get)
        .staticMethod("loadFromBundle", &L::loadFromBundle)
        .staticMethod("loadFromBytes", &L::loadFromBytes)
        .staticMethod("loadFromFile", &L::loadFromFile);
}

}  // namespace animation
