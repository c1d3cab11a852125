#pragma once
// A container that loads one piece of outside content by URL or from bytes and shows it as its only
// child: an image becomes a Bitmap, a library manifest (a ".bundle" folder or any JSON) registers its
// library and shows its root clip, a script yields an empty Sprite. Everything a caller learns about a
// load arrives on `contentLoaderInfo`. Loading is asynchronous; every handler runs on the main thread.
#include <cstdint>

#include "kite/display/DisplayObjectContainer.h"
#include "kite/system/LoaderContext.h"
#include "runtime/Dynamic.h"

namespace kite::events {
class UncaughtErrorEvents;
}
namespace kite::net {
class URLLoader;
class URLRequest;
}  // namespace kite::net
namespace kite::utils {
class AssetLibrary;
class ByteArrayData;
}  // namespace kite::utils

namespace kite::display {

class BitmapData;
class LoaderInfo;

class Loader : public DisplayObjectContainer {
public:
    Loader();
    ~Loader() override;

    rt::Ref<DisplayObject> content;
    rt::Ref<LoaderInfo> contentLoaderInfo;
    rt::Ref<events::UncaughtErrorEvents> uncaughtErrorEvents;
    rt::Ref<utils::AssetLibrary> library_;
    rt::String path_;
    bool unloaded_ = true;

    void load(const rt::Ref<net::URLRequest>& request, const rt::Ref<system::LoaderContext>& context = nullptr);
    void loadBytes(const rt::Ref<utils::ByteArrayData>& bytes, const rt::Ref<system::LoaderContext>& context = nullptr);
    void unload();
    void unloadAndStop(bool gc = true);
    void close();

    // The loader shows only what it loaded: adding, inserting, removing by index and reordering raise
    // error 2069; removeChild takes only the content.
    rt::Ref<DisplayObject> addChild(const rt::Ref<DisplayObject>& child) override;
    rt::Ref<DisplayObject> addChildAt(const rt::Ref<DisplayObject>& child, int32_t index) override;
    rt::Ref<DisplayObject> removeChild(const rt::Ref<DisplayObject>& child) override;
    rt::Ref<DisplayObject> removeChildAt(int32_t index) override;
    void setChildIndex(const rt::Ref<DisplayObject>& child, int32_t index) override;

    void setContent_(const rt::Ref<DisplayObject>& content, int32_t width, int32_t height);
    void dispatchError_(const rt::String& text);

    void loader_onComplete(events::Event& event);
    void loader_onError(events::Event& event);
    void loader_onProgress(events::Event& event);
    void BitmapData_onLoad(const rt::Ref<BitmapData>& bitmapData);
    void BitmapData_onError(const rt::Dynamic& error);
    void BitmapData_onProgress(int32_t bytesLoaded, int32_t bytesTotal);

    // The content type a URL names by its extension (the request's own type aside), and the path the
    // manifest branch reads it from: the URL without its query and trailing slashes, with
    // "/library.json" after a ".bundle" folder. `url` is rewritten for a bundle.
    struct UrlRules {
        rt::String path;
        rt::String url;
        rt::String contentType;
    };
    static UrlRules urlRules_(const rt::String& url);
    // A manifest's text made into a library: the library and the manifest's name, or the error text.
    struct ManifestResult {
        rt::Ref<utils::AssetLibrary> library;
        rt::String name;
        rt::String error;
    };
    static ManifestResult openManifest_(const rt::String& text, const rt::String& path);
    // Whether a content type is read as text ("/json", "/javascript", "/ecmascript").
    static bool isTextType_(const rt::String& contentType);
    // The directory part of a path: the text before its last "/" or backslash, empty without one.
    static rt::String directoryOf_(const rt::String& path);

    static void registerClass();

private:
    // Each load or unload starts a new generation; events and completions of an older one are dropped.
    uint32_t generation_ = 0;
    rt::Ref<net::URLLoader> urlLoader_;
    // Drops the load in flight: its URL loader's events and any later completion.
    void cancel_();
    // The manifest branch, once the data has arrived: makes the library and loads it.
    void loadManifest_(const rt::Dynamic& data);
    // Decodes the bytes as an image on the shared pool; the result, or the decoder's reason, arrives on
    // the main thread.
    void decodeBytes_(const rt::Ref<utils::ByteArrayData>& bytes);
};

}  // namespace kite::display
