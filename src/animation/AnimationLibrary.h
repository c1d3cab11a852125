#pragma once
// The asset library of one exported animation library. Loading reads the library's JSON document (the
// text asset under `id`), registers every symbol by id and by class name, then preloads the manifest's
// assets. Afterwards it builds movie clips from sprite symbols (the empty name gives the root clip),
// hands out bitmap images with their separate alpha images merged in, and binds classes to symbols.
// Every live library is kept under its uuid.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "animation/AnimationShapeCommand.h"
#include "animation/_internal/FlatMap.h"
#include "animation/core/FilterType.h"
#include "kite/geom/Matrix.h"
#include "kite/utils/AssetLibrary.h"

namespace kite::display {
class DisplayObject;
class MovieClip;
}  // namespace kite::display
namespace plat::graphics {
class Image;
}
namespace plat::utils {
class AssetBundle;
}

namespace animation {

class AnimationSymbol;
class AnimationBitmapSymbol;
class AnimationButtonSymbol;
class AnimationDynamicTextSymbol;
class AnimationFontSymbol;
class AnimationShapeSymbol;
class AnimationSpriteSymbol;
class AnimationStaticTextSymbol;

class AnimationLibrary : public kite::utils::AssetLibrary {
public:
    AnimationLibrary(const rt::String& id, const rt::String& uuid);
    ~AnimationLibrary() override;

    rt::String id;          // asset id of the JSON document
    rt::String uuid;        // the key in `instances`
    rt::String instanceID;  // uuid, or id without one
    rt::String rootPath;
    double frameRate = 0;
    rt::Ref<AnimationSpriteSymbol> root;
    // Null until the document has been read. Both list their entries in the order of the document's
    // symbols (a repeated id or class name keeps its first place and its last symbol).
    std::optional<_internal::FlatMap<int32_t, rt::Ref<AnimationSymbol>>> symbols;
    std::optional<_internal::FlatMap<rt::String, rt::Ref<AnimationSymbol>>> symbolsByClassName;
    std::optional<std::vector<rt::Ref<AnimationBitmapSymbol>>> bitmapSymbols;
    std::unordered_map<std::string, rt::String> bitmapClassNames;
    std::unordered_map<std::string, bool> alphaCheck;
    bool preloading = false;

    static std::unordered_map<std::string, rt::Ref<AnimationLibrary>>& instances();

    // The symbol registered under the id, or null.
    rt::Ref<AnimationSymbol> symbol(int32_t symbolId) const;

    void fromManifest_(const rt::Ref<plat::utils::AssetManifest>& manifest) override;
    rt::Ref<plat::app::Future> load() override;
    bool exists(const rt::String& id, const rt::String& type) override;
    rt::Ref<rt::Array> list(const rt::String& type) override;
    rt::Dynamic getImage(const rt::String& id) override;
    rt::Ref<plat::app::Future> loadImage(const rt::String& id) override;
    void unload() override;
    bool bind(const rt::String& className, const rt::Ref<rt::Object>& instance) override;
    rt::Ref<kite::display::MovieClip> getMovieClip(const rt::String& className) override;

    // The base class's load and loadImage, reachable by name.
    rt::Ref<plat::app::Future> load_();
    rt::Ref<plat::app::Future> loadImage_(const rt::String& id);
    // Makes the alpha image's red channel the image's alpha and flags the image premultiplied, without
    // converting a pixel (the colour channels are taken as premultiplied by the merged alpha).
    void copyChannel_(const rt::Ref<plat::graphics::Image>& image, const rt::Ref<plat::graphics::Image>& alpha);
    // Reads the document and registers its symbols, replacing the maps; throws on bad data, leaving
    // the maps as they were.
    void readDocument_(const rt::String& text);

    static rt::Ref<AnimationLibrary> get(const rt::String& uuid);
    static rt::Ref<plat::app::Future> loadFromBundle(const rt::Ref<plat::utils::AssetBundle>& bundle);
    static rt::Ref<plat::app::Future> loadFromBytes(const rt::Ref<plat::utils::Bytes>& bytes);
    static rt::Ref<plat::app::Future> loadFromFile(const rt::String& path);

    static void reset_();
    static void registerClass();

private:
    // The image path a bitmap class name stands for, or the id itself.
    rt::String imagePath_(const rt::String& id) const;
    // The first bitmap symbol whose path is the id and which has an alpha image.
    rt::Ref<AnimationBitmapSymbol> alphaSymbolFor_(const rt::String& path) const;
    void cacheMerged_(const rt::String& path, const rt::String& alphaPath, const rt::Ref<plat::graphics::Image>& image);
    void sumSizes_();
    void completeLoad_(const rt::Ref<plat::app::Promise<rt::Dynamic>>& promise, const rt::Dynamic& text);
};

}  // namespace animation
