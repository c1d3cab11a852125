/*
 * Keeps three id-keyed maps, for bitmaps, fonts and sounds, and answers lookups from these maps
 * alone. Setters write only here, while a removal by id also reaches the platform registry's map
 * of the same kind. The public methods of the three kinds share the small helpers below, which
 * absorb null ids and null maps, so a bad id reads as a miss and not as a failure. None of the
 * lookups, setters or removals reads enabled_, so honouring that flag is left to the caller.
 */
#include "kite/utils/AssetCache.h"

#include <vector>

#include "kite/display/BitmapData.h"
#include "kite/media/Sound.h"
#include "kite/text/Font.h"
#include "plat/utils/AssetCache.h"
#include "plat/utils/Assets.h"
#include "runtime/ClassBuilder.h"

namespace kite::utils {

namespace {

// The null tests come first because both map and id are dereferenced after them. The map fields
// are public and also registered by name, so a null map is a state to expect.
bool has(const rt::Ref<rt::Anon>& map, const rt::String& id) { return map && !id.isNull() && map->has(id.view()); }

template <class T>
rt::Ref<T> entry(const rt::Ref<rt::Anon>& map, const rt::String& id) {
    return has(map, id) ? map->get(id.view()).as<T>() : nullptr;
}

// The platform registry's map of that kind, or null.
rt::Ref<rt::Anon> platMap(rt::Ref<rt::Anon> plat::utils::AssetCache::*which) {
    // A null cache object gives a null map here, so the caller needs only one test.
    const auto& cache = plat::utils::Assets::cache;
    return cache ? (*cache).*which : nullptr;
}

// The result speaks for this cache's own map only: an id found just in the platform map is removed
// there and still gives false. The platform removal runs first and does not depend on the id being
// present here.
bool removeBoth(rt::Ref<rt::Anon>& map, rt::Ref<rt::Anon> plat::utils::AssetCache::*which, const rt::String& id) {
    if (id.isNull()) return false;
    if (rt::Ref<rt::Anon> outer = platMap(which)) outer->remove(id.view());
    return map && map->remove(id.view());
}

}  // namespace

AssetCache::AssetCache()
    : bitmapData(rt::make<rt::Anon>()), font(rt::make<rt::Anon>()), sound(rt::make<rt::Anon>()) {}

void AssetCache::clear(const rt::String& prefix) {
    // A null prefix swaps in fresh maps instead of removing ids one by one, so the platform
    // registry's maps keep their entries. Code still holding one of the old maps keeps the old
    // contents.
    if (prefix.isNull()) {
        bitmapData = rt::make<rt::Anon>();
        font = rt::make<rt::Anon>();
        sound = rt::make<rt::Anon>();
        return;
    }
    // Collects the ids before anything is removed, since the removals change the very map being
    // walked. With prefix "ui/" and ids "ui/a", "ui/b" and "bg", it returns the first two, and
    // each then goes through the two-level removal.
    auto matching = [&prefix](const rt::Ref<rt::Anon>& map) {
        std::vector<rt::String> keys;
        if (map)
            for (const auto& field : map->fields())
                if (field.name.startsWith(prefix.view())) keys.push_back(field.name);
        return keys;
    };
    for (const rt::String& id : matching(bitmapData)) removeBitmapData(id);
    for (const rt::String& id : matching(font)) removeFont(id);
    for (const rt::String& id : matching(sound)) removeSound(id);
}

rt::Ref<display::BitmapData> AssetCache::getBitmapData(const rt::String& id) const {
    return entry<display::BitmapData>(bitmapData, id);
}
rt::Ref<text::Font> AssetCache::getFont(const rt::String& id) const { return entry<text::Font>(font, id); }
rt::Ref<media::Sound> AssetCache::getSound(const rt::String& id) const { return entry<media::Sound>(sound, id); }
bool AssetCache::hasBitmapData(const rt::String& id) const { return has(bitmapData, id); }
bool AssetCache::hasFont(const rt::String& id) const { return has(font, id); }
bool AssetCache::hasSound(const rt::String& id) const { return has(sound, id); }
bool AssetCache::removeBitmapData(const rt::String& id) { return removeBoth(bitmapData, &plat::utils::AssetCache::image, id); }
bool AssetCache::removeFont(const rt::String& id) { return removeBoth(font, &plat::utils::AssetCache::font, id); }
bool AssetCache::removeSound(const rt::String& id) { return removeBoth(sound, &plat::utils::AssetCache::audio, id); }

void AssetCache::setBitmapData(const rt::String& id, const rt::Ref<display::BitmapData>& value) {
    // A null id or a null map drops the value silently, with nothing reported to the caller.
    if (bitmapData && !id.isNull()) bitmapData->set(id, rt::Dynamic(value));
}
void AssetCache::setFont(const rt::String& id, const rt::Ref<text::Font>& value) {
    if (font && !id.isNull()) font->set(id, rt::Dynamic(value));
}
void AssetCache::setSound(const rt::String& id, const rt::Ref<media::Sound>& value) {
    if (sound && !id.isNull()) sound->set(id, rt::Dynamic(value));
}

void IAssetCache::registerClass() {
    // The registered default for clear is a null string, so a call by name without arguments takes
    // the whole-cache branch.
    rt::ClassBuilder<IAssetCache>("kite.utils.IAssetCache")
        .interface()
        .property("enabled", &IAssetCache::get_enabled, &IAssetCache::set_enabled, rt::accessors)
        .method("clear", &IAssetCache::clear, rt::defaults(rt::String()))
        .method("getBitmapData", &IAssetCache::getBitmapData)
        .method("getFont", &IAssetCache::getFont)
        .method("getSound", &IAssetCache::getSound)
        .method("hasBitmapData", &IAssetCache::hasBitmapData)
        .method("hasFont", &IAssetCache::hasFont)
        .method("hasSound", &IAssetCache::hasSound)
        .method("removeBitmapData", &IAssetCache::removeBitmapData)
        .method("removeFont", &IAssetCache::removeFont)
        .method("removeSound", &IAssetCache::removeSound)
        .method("setBitmapData", &IAssetCache::setBitmapData)
        .method("setFont", &IAssetCache::setFont)
        .method("setSound", &IAssetCache::setSound);
}

void AssetCache::registerClass() {
    rt::ClassBuilder<AssetCache, IAssetCache>("kite.utils.AssetCache")
        .constructor<>()
        .field("bitmapData", &AssetCache::bitmapData)
        .field("font", &AssetCache::font)
        .field("sound", &AssetCache::sound)
        .field("__enabled", &AssetCache::enabled_);
}

}  // namespace kite::utils
