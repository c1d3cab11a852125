/*
 * Loads an image or an asset library from a URL or from bytes and shows the result as the loader's
 * child. A load first unloads what was there, then picks a content type, fetches through a
 * URLLoader, and on completion branches to a manifest, an empty sprite or image decoding. Results
 * arrive through setContent_, and events go out on contentLoaderInfo. Asynchronous callbacks hold
 * the loader weakly and compare generation_, which cancel_ advances, so a superseded load cannot
 * deliver its result. The public child-list methods are restricted, so internal code calls the
 * DisplayObjectContainer versions by name.
 */
#include "kite/display/Loader.h"

#include <string>
#include <string_view>

#include "kite/Lib.h"
#include "kite/display/Bitmap.h"
#include "kite/display/BitmapData.h"
#include "kite/display/DisplayObjectRenderer.h"
#include "kite/display/LoaderInfo.h"
#include "kite/display/MovieClip.h"
#include "kite/display/Sprite.h"
#include "kite/errors/Error.h"
#include "kite/events/Event.h"
#include "kite/events/IOErrorEvent.h"
#include "kite/events/ProgressEvent.h"
#include "kite/events/UncaughtErrorEvents.h"
#include "kite/net/URLLoader.h"
#include "kite/net/URLRequest.h"
#include "kite/system/LoaderContext.h"
#include "kite/utils/AssetLibrary.h"
#include "kite/utils/Assets.h"
#include "kite/utils/ByteArray.h"
#include "plat/app/Future.h"
#include "plat/graphics/Image.h"
#include "plat/utils/AssetLibrary.h"
#include "plat/utils/AssetManifest.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"
#include "runtime/Thrown.h"

namespace kite::display {

namespace {

constexpr const char* kLoaderMethodError = "Error #2069: The Loader class does not implement this method.";

// Being noreturn lets the overrides that return a value consist of this call alone.
[[noreturn]] void throwLoaderMethodError() { errors::throwNew<errors::Error>(kLoaderMethodError, 2069); }

// Matches anywhere in the text, so "application/json; charset=utf-8" contains "/json". A null text
// matches nothing.
bool typeHas(const rt::String& text, std::string_view part) {
    return !text.isNull() && text.view().find(part) != std::string_view::npos;
}

bool pathEndsWith(std::string_view text, std::string_view end) {
    // The size test must come first: with a shorter text the subtraction would wrap around and
    // substr would throw.
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The content type of an extension, compared exactly (an upper-case "PNG" is no image type).
rt::String typeOfExtension(std::string_view extension) {
    if (extension == "gif") return "image/gif";
    if (extension == "jpeg" || extension == "jpg") return "image/jpeg";
    if (extension == "js") return "application/javascript";
    if (extension == "json") return "application/json";
    if (extension == "png") return "image/png";
    // Unknown and missing extensions land here. This is not a text type, so the data is fetched as
    // binary and later tried as an image.
    return "application/x-www-form-urlencoded";
}

}  // namespace

Loader::Loader() {
    drawableType_ = DisplayObjectRenderer::SPRITE;
    // The info object exists from construction on, so listeners can be attached before the first
    // load. Its uncaughtErrorEvents object is shared with the loader.
    contentLoaderInfo = LoaderInfo::create(this);
    uncaughtErrorEvents = contentLoaderInfo->uncaughtErrorEvents;
}

Loader::~Loader() {
    // Others may still hold the info object after the loader is gone, so its back reference is
    // cleared.
    if (contentLoaderInfo) contentLoaderInfo->loader = nullptr;
    if (urlLoader_) urlLoader_->close();
}

// ---- URL rules

Loader::UrlRules Loader::urlRules_(const rt::String& url) {
    UrlRules rules;
    rules.url = url;
    std::string_view full = url.isNull() ? std::string_view() : url.view();
    const size_t q = full.find('?');
    // When there is no query, q is npos and the whole address is taken.
    std::string path(full.substr(0, q));
    while (!path.empty() && path.back() == '/') path.pop_back();
    // For "a/b.bundle?v=2" the path becomes "a/b.bundle/library.json", the address to fetch
    // "a/b.bundle/library.json?v=2" and the type application/json. For other addresses rules.url
    // stays as given, and only the path loses its query and trailing slashes.
    if (pathEndsWith(path, ".bundle")) {
        path += "/library.json";
        rules.url = rt::String(q == std::string_view::npos ? path : path + std::string(full.substr(q)));
    }
    const size_t dot = path.rfind('.');
    rules.contentType = typeOfExtension(dot == std::string::npos ? std::string_view() : std::string_view(path).substr(dot + 1));
    rules.path = rt::String(path);
    return rules;
}

bool Loader::isTextType_(const rt::String& contentType) {
    return typeHas(contentType, "/json") || typeHas(contentType, "/javascript") || typeHas(contentType, "/ecmascript");
}

rt::String Loader::directoryOf_(const rt::String& path) {
    if (path.isNull()) return "";
    std::string_view p = path.view();
    // Both separators count. "a/b/library.json" gives "a/b", and a bare file name gives an empty
    // directory.
    const size_t slash = p.find_last_of("/\\");
    return slash == std::string_view::npos ? rt::String("") : rt::String(p.substr(0, slash));
}

// ---- Loading

void Loader::load(const rt::Ref<net::URLRequest>& request, const rt::Ref<system::LoaderContext>&) {
    // Listeners run during this call and may release the last outside reference, so the loader
    // holds itself until the end.
    rt::Ref<Loader> keep(this);
    // Must precede the assignments below, since unload clears the url and content type of the same
    // info object.
    unload();
    // Listeners of OPEN run before the new url and content type are set, so they can't read them
    // from the info object yet.
    contentLoaderInfo->dispatchEvent(*rt::make<events::Event>(events::Event::OPEN, false, false));
    rt::Ref<net::URLRequest> req = request ? request : rt::make<net::URLRequest>();
    rt::Ref<DisplayObject> root = rt::cast<DisplayObject>(Lib::get_current());
    rt::Ref<LoaderInfo> main = root ? rt::cast<LoaderInfo>(root->get_loaderInfo()) : nullptr;
    contentLoaderInfo->loaderURL = main ? main->url : rt::String();
    // Keeps the address as asked for, before any bundle rewriting. loadManifest_ registers the
    // library under this key and unload removes it by the same key.
    contentLoaderInfo->url = req->url;
    // Set when the load starts rather than when it succeeds, so unloading a pending or failed load
    // still dispatches UNLOAD.
    unloaded_ = false;

    // A content type given by the caller wins over the extension, and the request's address then
    // goes out unchanged. path_ is still derived, because the manifest needs its directory.
    if (!req->contentType.isNull() && !req->contentType.view().empty()) {
        contentLoaderInfo->contentType = req->contentType;
        path_ = urlRules_(req->url).path;
    } else {
        UrlRules rules = urlRules_(req->url);
        path_ = rules.path;
        // This writes into the caller's own request object, which afterwards carries the rewritten
        // bundle address.
        req->url = rules.url;
        contentLoaderInfo->contentType = rules.contentType;
    }

    urlLoader_ = rt::make<net::URLLoader>();
    // The format chosen here must suit the branches of loader_onComplete: text for manifests and
    // scripts, binary for image bytes.
    urlLoader_->dataFormat =
        isTextType_(contentLoaderInfo->contentType) ? net::URLLoaderDataFormat::TEXT : net::URLLoaderDataFormat::BINARY;
    // Listeners are attached before the load starts so that no early event is missed. cancel_ must
    // remove the same three.
    urlLoader_->addEventListener(events::Event::COMPLETE, rt::bind(this, &Loader::loader_onComplete));
    urlLoader_->addEventListener(events::IOErrorEvent::IO_ERROR, rt::bind(this, &Loader::loader_onError));
    urlLoader_->addEventListener(events::ProgressEvent::PROGRESS, rt::bind(this, &Loader::loader_onProgress));
    urlLoader_->load(req);
}

void Loader::loadBytes(const rt::Ref<utils::ByteArrayData>& bytes, const rt::Ref<system::LoaderContext>&) {
    rt::Ref<Loader> keep(this);
    // Earlier content goes first, so that what these bytes make is the only child and unloads later.
    unload();
    // The loader stays marked as unloaded until setContent_ runs, so an unload during decoding
    // cancels it without an UNLOAD event.
    decodeBytes_(bytes);
}

void Loader::cancel_() {
    // Closing a URLLoader can't stop a decode or library load already under way. Those callbacks
    // captured the old number, say 4, find 5 here and return without touching the loader.
    ++generation_;
    if (rt::Ref<net::URLLoader> old = std::move(urlLoader_)) {
        // The listeners come off before close, so nothing the old transfer reports during closing
        // can reach this loader.
        old->removeEventListener(events::Event::COMPLETE, rt::bind(this, &Loader::loader_onComplete));
        old->removeEventListener(events::IOErrorEvent::IO_ERROR, rt::bind(this, &Loader::loader_onError));
        old->removeEventListener(events::ProgressEvent::PROGRESS, rt::bind(this, &Loader::loader_onProgress));
        old->close();
    }
}

void Loader::unload() {
    rt::Ref<Loader> keep(this);
    // Whatever is still in flight is dropped even when nothing was loaded yet (bytes being decoded).
    cancel_();
    // A repeated unload stops here, after cancelling, and dispatches no second UNLOAD.
    if (unloaded_) return;
    // The content may have been removed or moved to another parent meanwhile, and is then left
    // where it is.
    if (content && content->parent == this) DisplayObjectContainer::removeChild(content);
    if (library_) {
        // Needs the url that is cleared a few lines below, so the library must be released first.
        utils::Assets::unloadLibrary(contentLoaderInfo->url);
        library_ = nullptr;
    }
    content = nullptr;
    LoaderInfo& info = *contentLoaderInfo;
    info.url = rt::String();
    info.contentType = rt::String();
    info.set_content(nullptr);
    info.bytesLoaded = 0;
    info.bytesTotal = 0;
    info.width = 0;
    info.height = 0;
    // Set before the dispatch, so a listener that calls unload again returns early instead of
    // recursing.
    unloaded_ = true;
    info.dispatchEvent(*rt::make<events::Event>(events::Event::UNLOAD, false, false));
}

void Loader::unloadAndStop(bool) {
    rt::Ref<Loader> keep(this);
    // The content is stopped separately because it may no longer be among the children. All
    // stopping comes before unload, which drops the reference to it.
    if (rt::Ref<DisplayObject> c = content) c->stopAllMovieClips_();
    const int32_t count = get_numChildren();
    // Stopping a clip may change the child list, so the current count is checked on every pass as
    // well as the count at the start.
    for (int32_t i = 0; i < count && i < get_numChildren(); ++i) {
        rt::Ref<DisplayObject> child = children_[static_cast<size_t>(i)];
        child->stopAllMovieClips_();
    }
    unload();
    // There is no collector to ask: reference counting has reclaimed what nothing holds.
}

void Loader::close() { KITE_NOT_IMPLEMENTED(); }

// ---- Container overrides

rt::Ref<DisplayObject> Loader::addChild(const rt::Ref<DisplayObject>&) { throwLoaderMethodError(); }
rt::Ref<DisplayObject> Loader::addChildAt(const rt::Ref<DisplayObject>&, int32_t) { throwLoaderMethodError(); }
rt::Ref<DisplayObject> Loader::removeChildAt(int32_t) { throwLoaderMethodError(); }
void Loader::setChildIndex(const rt::Ref<DisplayObject>&, int32_t) { throwLoaderMethodError(); }

rt::Ref<DisplayObject> Loader::removeChild(const rt::Ref<DisplayObject>& child) {
    // Only the current content may be removed. The null test matters when nothing is loaded, since
    // a null child would then equal the null content. The content field stays set after removal,
    // which is why unload checks the parent.
    if (!child || child != content) throwLoaderMethodError();
    DisplayObjectContainer::removeChild(child);
    return child;
}

// ---- Results

void Loader::setContent_(const rt::Ref<DisplayObject>& object, int32_t width, int32_t height) {
    // A null object is allowed and means a load that finished with nothing to show: the loader
    // counts as loaded but gets no child.
    content = object;
    contentLoaderInfo->set_content(object.get());
    contentLoaderInfo->width = width;
    contentLoaderInfo->height = height;
    unloaded_ = false;
    // The base version is named because this class's own addChildAt throws.
    if (object) DisplayObjectContainer::addChildAt(object, 0);
}

// Only reports: the url, content type and unloaded_ keep their values, so a later load or unload
// does the cleaning up.
void Loader::dispatchError_(const rt::String& text) {
    contentLoaderInfo->dispatchEvent(
        *rt::make<events::IOErrorEvent>(events::IOErrorEvent::IO_ERROR, false, false, text, 0));
}

void Loader::loader_onProgress(events::Event& event) {
    rt::Ref<Loader> keep(this);
    // The same event object is passed on with the info object as its target, so listeners see
    // contentLoaderInfo instead of the internal URLLoader.
    event.set_target(contentLoaderInfo);
    contentLoaderInfo->dispatchEvent(event);
}

void Loader::loader_onError(events::Event& event) {
    rt::Ref<Loader> keep(this);
    // Cleared before the dispatch, because a listener may start a new load and its URLLoader must
    // not be overwritten afterwards.
    urlLoader_ = nullptr;
    event.set_target(contentLoaderInfo);
    contentLoaderInfo->dispatchEvent(event);
}

void Loader::loader_onComplete(events::Event& event) {
    rt::Ref<Loader> keep(this);
    // The local reference keeps the finished URLLoader and its data available after the member is
    // cleared.
    rt::Ref<net::URLLoader> source = rt::cast<net::URLLoader>(event.get_target());
    if (!source) source = urlLoader_;
    urlLoader_ = nullptr;
    const rt::Dynamic data = source ? source->data : rt::Dynamic();
    const rt::String& type = contentLoaderInfo->contentType;
    if (typeHas(type, "/json")) {
        loadManifest_(data);
    } else if (typeHas(type, "/javascript") || typeHas(type, "/ecmascript")) {
        // Script content is not run. An empty sprite of size 0 by 0 stands as the content and
        // COMPLETE follows at once.
        setContent_(rt::make<Sprite>(), 0, 0);
        contentLoaderInfo->dispatchEvent(*rt::make<events::Event>(events::Event::COMPLETE, false, false));
    } else {
        // Data that is not a byte array gives null here. The info object receives the bytes before
        // decoding, so they stay available even if decoding fails.
        auto bytes = data.as<utils::ByteArrayData>();
        contentLoaderInfo->bytes = bytes ? rt::Dynamic(bytes) : rt::Dynamic();
        decodeBytes_(bytes);
    }
}

Loader::ManifestResult Loader::openManifest_(const rt::String& text, const rt::String& path) {
    ManifestResult result;
    rt::Ref<plat::utils::AssetManifest> manifest;
    try {
        manifest = plat::utils::AssetManifest::parse(text, directoryOf_(path));
    } catch (const rt::Thrown&) {
        // A parse that throws is treated like one that returns null, and both end in the same
        // error text.
        manifest = nullptr;
    }
    if (!manifest) {
        result.error = "Cannot parse asset manifest";
        return result;
    }
    rt::Ref<plat::utils::AssetLibrary> library;
    try {
        library = plat::utils::AssetLibrary::fromManifest(manifest);
    } catch (const rt::Thrown& e) {
        // A record the library refuses (a path outside the manifest's root, for one) says why.
        result.error = rt::String(e.what());
        return result;
    }
    // Only a display-level library can show a clip: a plain one (a manifest naming no library type)
    // would leave the load waiting for ever.
    result.library = rt::cast<utils::AssetLibrary>(library);
    if (!result.library) result.error = "Cannot open library";
    // The name is filled in even when the library was refused, so callers must test library, not
    // name, for success.
    result.name = manifest->name;
    return result;
}

void Loader::loadManifest_(const rt::Dynamic& data) {
    const rt::String text = data.isNull() ? rt::String("") : data.toString();
    ManifestResult opened = openManifest_(text, path_);
    // Failure is reported at once, inside the completion handler, and no library load is started.
    if (!opened.library) {
        dispatchError_(opened.error);
        return;
    }
    // The callbacks hold the loader weakly, so a pending library load does not keep an abandoned
    // loader alive. The library itself is captured strongly and lives until the callback is gone.
    rt::WeakRef<Loader> weak(this);
    const uint32_t generation = generation_;
    rt::Ref<utils::AssetLibrary> library = opened.library;
    const rt::String name = opened.name;
    rt::Ref<plat::app::Future> future = library->load();
    future->onComplete([weak, generation, library, name](rt::Dynamic) {
        rt::Ref<Loader> self = weak.lock();
        // Tested before anything is registered, so a load cancelled in the meantime leaves no
        // library behind under its url or name.
        if (!self || self->generation_ != generation) return;
        self->library_ = library;
        utils::Assets::registerLibrary(self->contentLoaderInfo->url, library);
        // A library already registered under the manifest's name keeps its place, and the new one
        // is then reachable by url only.
        if (!name.isNull() && !utils::Assets::hasLibrary(name)) utils::Assets::registerLibrary(name, library);
        rt::Ref<MovieClip> clip = library->getMovieClip("");
        // A library without a clip still completes, with null content and size 0 by 0.
        if (clip)
            self->setContent_(clip, rt::num::truncToInt32(clip->get_width()), rt::num::truncToInt32(clip->get_height()));
        else
            self->setContent_(nullptr, 0, 0);
        self->contentLoaderInfo->dispatchEvent(*rt::make<events::Event>(events::Event::COMPLETE, false, false));
    });
    future->onError([weak, generation](rt::Dynamic error) {
        rt::Ref<Loader> self = weak.lock();
        // An error from a cancelled load is dropped silently, just as its result would be.
        if (self && self->generation_ == generation) self->dispatchError_(error.toString());
    });
}

void Loader::decodeBytes_(const rt::Ref<utils::ByteArrayData>& bytes) {
    rt::WeakRef<Loader> weak(this);
    const uint32_t generation = generation_;
    // As BitmapData.loadFromBytes, over the image future that fails with the decoder's reason, so that
    // junk bytes report why; null bytes still complete with no image.
    rt::Ref<plat::app::Future> future = plat::graphics::Image::decodeBytes(bytes);
    // The number captured at the start is compared again here, since an unload or another load may
    // have happened while the bytes were decoding.
    future->onComplete([weak, generation](rt::Dynamic value) {
        rt::Ref<Loader> self = weak.lock();
        if (self && self->generation_ == generation)
            self->BitmapData_onLoad(BitmapData::fromImage(value.as<plat::graphics::Image>()));
    });
    future->onError([weak, generation](rt::Dynamic error) {
        rt::Ref<Loader> self = weak.lock();
        if (self && self->generation_ == generation) self->BitmapData_onError(error);
    });
}

void Loader::BitmapData_onLoad(const rt::Ref<BitmapData>& bitmapData) {
    rt::Ref<Loader> keep(this);
    // Without bitmap data there is nothing to wrap, so the load ends in IO_ERROR instead of
    // COMPLETE.
    if (!bitmapData) {
        dispatchError_("Unknown error");
        return;
    }
    setContent_(rt::make<Bitmap>(bitmapData), bitmapData->width, bitmapData->height);
    // Dispatched last, so a listener finds the bitmap already added as a child and its size
    // recorded in the info object.
    contentLoaderInfo->dispatchEvent(*rt::make<events::Event>(events::Event::COMPLETE, false, false));
}

void Loader::BitmapData_onError(const rt::Dynamic& error) { dispatchError_(error.toString()); }

void Loader::BitmapData_onProgress(int32_t bytesLoaded, int32_t bytesTotal) {
    // Builds a new event from the two counts, unlike loader_onProgress, which forwards the one it
    // received.
    contentLoaderInfo->dispatchEvent(*rt::make<events::ProgressEvent>(events::ProgressEvent::PROGRESS, false, false,
                                                                       bytesLoaded, bytesTotal));
}

void Loader::registerClass() {
    using L = Loader;
    // Members registered with leading underscores are internal state and steps reachable by name.
    // The generation counter and the active URLLoader are not registered, so they can't be reached
    // through these names. The context argument defaults to null, and neither load method reads
    // it.
    rt::ClassBuilder<L, DisplayObjectContainer>("kite.display.Loader")
        .constructor<>()
        .field("content", &L::content)
        .field("contentLoaderInfo", &L::contentLoaderInfo)
        .field("uncaughtErrorEvents", &L::uncaughtErrorEvents)
        .field("__library", &L::library_)
        .field("__path", &L::path_)
        .field("__unloaded", &L::unloaded_)
        .method("load", &L::load, rt::defaults(rt::Ref<system::LoaderContext>()))
        .method("loadBytes", &L::loadBytes, rt::defaults(rt::Ref<system::LoaderContext>()))
        .method("unload", &L::unload)
        .method("unloadAndStop", &L::unloadAndStop, rt::defaults(true))
        .method("close", &L::close)
        .method("addChild", &L::addChild)
        .method("addChildAt", &L::addChildAt)
        .method("removeChild", &L::removeChild)
        .method("removeChildAt", &L::removeChildAt)
        .method("setChildIndex", &L::setChildIndex)
        .method("__setContent", &L::setContent_)
        .method("__dispatchError", &L::dispatchError_)
        .method("loader_onComplete", &L::loader_onComplete)
        .method("loader_onError", &L::loader_onError)
        .method("loader_onProgress", &L::loader_onProgress)
        .method("BitmapData_onLoad", &L::BitmapData_onLoad)
        .method("BitmapData_onError", &L::BitmapData_onError)
        .method("BitmapData_onProgress", &L::BitmapData_onProgress);
}

}  // namespace kite::display
