/*
 * Keeps decoded assets in three maps by id and takes asset ids apart into library and symbol. A
 * type name picks the map, with music and sound sharing the audio one, and a value is checked
 * against its type before it is stored. An id taken apart looks up its library once and passes
 * later questions on to it.
 */
#include "plat/utils/AssetCache.h"

#include <string>
#include <vector>

#include "plat/graphics/Image.h"
#include "plat/utils/AssetLibrary.h"
#include "plat/utils/Assets.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Registry.h"
#include "runtime/Thrown.h"

namespace plat::utils {

namespace {

// The class is found by name in the registry; while it is not registered, or for a null value,
// nothing counts as an audio buffer.
bool isAudioBuffer(const rt::Dynamic& v) {
    const rt::ClassInfo* audio = rt::Registry::findClass("plat.media.AudioBuffer");
    rt::Object* o = v.asObject();
    return o && audio && rt::Registry::classOf(*o) && rt::Registry::classOf(*o)->isSubclassOf(audio);
}

std::string shownText(const rt::Dynamic& v) { return v.isNull() ? std::string("null") : v.toString().str(); }

// The matching keys are copied first, because removing a field while walking the map's fields
// would disturb the walk.
void removePrefixed(rt::Anon& map, std::string_view prefix) {
    std::vector<rt::String> keys;
    for (const auto& f : map.fields())
        if (f.name.view().starts_with(prefix)) keys.push_back(f.name);
    for (const auto& k : keys) map.remove(k.view());
}

}  // namespace

AssetCache::AssetCache() : audio(rt::make<rt::Anon>()), image(rt::make<rt::Anon>()), font(rt::make<rt::Anon>()) {}

// A null type searches all three maps; a type outside the four names finds nothing.
bool AssetCache::exists(const rt::String& id, const rt::String& type) const {
    bool any = type.isNull();
    if ((any || type == "IMAGE") && image->has(id.view())) return true;
    if ((any || type == "FONT") && font->has(id.view())) return true;
    return (any || type == "SOUND" || type == "MUSIC") && audio->has(id.view());
}

// Must stay in step with the checks in set, or a caller that asks first could still meet its
// exception. Fonts are taken without a check, null included.
bool AssetCache::accepts(const rt::String& type, const rt::Dynamic& asset) {
    if (type == "FONT") return true;
    if (type == "IMAGE") return bool(asset.as<graphics::Image>());
    if (type == "MUSIC" || type == "SOUND") return isAudioBuffer(asset);
    return false;
}

void AssetCache::set(const rt::String& id, const rt::String& type, const rt::Dynamic& asset) {
    if (type == "FONT") return void(font->set(id, asset));
    if (type == "IMAGE") {
        if (!asset.as<graphics::Image>())
            rt::throwValue(rt::String("Cannot cache non-Image asset: " + shownText(asset) + " as Image"));
        return void(image->set(id, asset));
    }
    if (type == "MUSIC" || type == "SOUND") {
        if (!isAudioBuffer(asset))
            rt::throwValue(rt::String("Cannot cache non-AudioBuffer asset: " + shownText(asset) + " as AudioBuffer"));
        return void(audio->set(id, asset));
    }
    rt::throwValue(rt::String(shownText(type) + " assets are not cachable"));
}

// A null prefix puts new maps in place, so whoever still holds an old map keeps its content; a
// given prefix removes from the present maps.
void AssetCache::clear(const rt::String& prefix) {
    if (prefix.isNull()) {
        audio = rt::make<rt::Anon>();
        font = rt::make<rt::Anon>();
        image = rt::make<rt::Anon>();
        return;
    }
    removePrefixed(*audio, prefix.view());
    removePrefixed(*font, prefix.view());
    removePrefixed(*image, prefix.view());
}

// Only the first colon splits: "a:b:c" gives library "a" and symbol "b:c". Without a colon the
// library name is empty and the symbol is the whole id.
LibrarySymbol::LibrarySymbol(const rt::String& id) {
    std::string_view v = id.view();
    size_t colon = v.find(':');
    libraryName = rt::String(colon == std::string_view::npos ? std::string_view() : v.substr(0, colon));
    symbolName = colon == std::string_view::npos ? id : rt::String(v.substr(colon + 1));
    library = Assets::getLibrary(libraryName);
}

// A missing library, or an object of another class, answers false.
bool LibrarySymbol::exists(const rt::String& type) {
    auto l = rt::cast<AssetLibrary>(library);
    return l && l->exists(symbolName, type);
}

bool LibrarySymbol::isLocal(const rt::String& type) {
    auto l = rt::cast<AssetLibrary>(library);
    return l && l->isLocal(symbolName, type);
}

void AssetCache::registerClass() {
    rt::ClassBuilder<AssetCache>("plat.utils.AssetCache")
        .constructor<>()
        .field("audio", &AssetCache::audio)
        .field("enabled", &AssetCache::enabled)
        .field("image", &AssetCache::image)
        .field("font", &AssetCache::font)
        .field("version", &AssetCache::version)
        .method("exists", &AssetCache::exists)
        .method("set", &AssetCache::set)
        .method("clear", &AssetCache::clear);
}

void LibrarySymbol::registerClass() {
    rt::ClassBuilder<LibrarySymbol>("plat.utils._Assets.LibrarySymbol")
        .constructor<rt::String>()
        .field("library", &LibrarySymbol::library)
        .field("libraryName", &LibrarySymbol::libraryName)
        .field("symbolName", &LibrarySymbol::symbolName)
        .method("exists", &LibrarySymbol::exists)
        .method("isLocal", &LibrarySymbol::isLocal);
}

}  // namespace plat::utils
