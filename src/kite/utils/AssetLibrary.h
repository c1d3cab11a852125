#pragma once
// The display-level asset library: a platform asset library that may stand in for another one, its
// proxy, handing it every asset operation; and the display-level operations through which movie clips
// and class bindings are served. This base knows no symbols: `bind` is false and `getMovieClip` null.
#include "plat/utils/AssetLibrary.h"

namespace kite::display {
class MovieClip;
}
namespace kite::utils {

class ByteArrayData;

class AssetLibrary : public plat::utils::AssetLibrary {
public:
    AssetLibrary();
    ~AssetLibrary() override;

    rt::Ref<plat::utils::AssetLibrary> proxy_;

    bool exists(const rt::String& id, const rt::String& type) override;
    rt::Dynamic getAsset(const rt::String& id, const rt::String& type) override;
    rt::Dynamic getAudioBuffer(const rt::String& id) override;
    rt::Ref<plat::utils::Bytes> getBytes(const rt::String& id) override;
    rt::Dynamic getFont(const rt::String& id) override;
    rt::Dynamic getImage(const rt::String& id) override;
    rt::String getPath(const rt::String& id) override;
    rt::String getText(const rt::String& id) override;
    bool isLocal(const rt::String& id, const rt::String& type) override;
    rt::Ref<rt::Array> list(const rt::String& type) override;
    rt::Ref<plat::app::Future> loadAsset(const rt::String& id, const rt::String& type) override;
    rt::Ref<plat::app::Future> load() override;
    rt::Ref<plat::app::Future> loadAudioBuffer(const rt::String& id) override;
    rt::Ref<plat::app::Future> loadBytes(const rt::String& id) override;
    rt::Ref<plat::app::Future> loadFont(const rt::String& id) override;
    rt::Ref<plat::app::Future> loadImage(const rt::String& id) override;
    rt::Ref<plat::app::Future> loadText(const rt::String& id) override;
    void unload() override;

    // True when the library gave the instance the content of the symbol registered as className.
    virtual bool bind(const rt::String& className, const rt::Ref<rt::Object>& instance);
    // A new movie clip of the symbol, or null.
    virtual rt::Ref<display::MovieClip> getMovieClip(const rt::String& id);
    // A future already complete with getMovieClip(id).
    rt::Ref<plat::app::Future> loadMovieClip(const rt::String& id);

    // The platform factories, made display-level: null stays null, a display-level library is itself,
    // any other is wrapped in a new library whose proxy it is.
    static rt::Ref<AssetLibrary> displayLevel_(const rt::Ref<plat::utils::AssetLibrary>& library);
    static rt::Ref<AssetLibrary> fromBundle(const rt::Ref<plat::utils::AssetBundle>& bundle);
    static rt::Ref<AssetLibrary> fromManifest(const rt::Ref<plat::utils::AssetManifest>& manifest);
    static rt::Ref<AssetLibrary> fromBytes(const rt::Ref<ByteArrayData>& bytes, const rt::String& rootPath);
    static rt::Ref<AssetLibrary> fromFile(const rt::String& path, const rt::String& rootPath);
    // Fails "Could not load asset manifest" when no library can be made; else completes, after the
    // library's load, with the display-level library.
    static rt::Ref<plat::app::Future> loadFromManifest(const rt::Ref<plat::utils::AssetManifest>& manifest);
    static rt::Ref<plat::app::Future> loadFromBytes(const rt::Ref<ByteArrayData>& bytes, const rt::String& rootPath);
    static rt::Ref<plat::app::Future> loadFromFile(const rt::String& path, const rt::String& rootPath);

    static void registerClass();
};

}  // namespace kite::utils
