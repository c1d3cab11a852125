/*
 * Turns what the platform registry holds into display objects, in a synchronous get form and a
 * load form that answers with a future. A typical request tries the display cache, then asks the
 * registry, converts the result, stores it under the full id and returns it; movie clips come
 * instead from a display-level library picked by the id's prefix. Class bindings and the relay of
 * the registry's change signal use two further statics beside the cache. All three are created in
 * registerClass, which has to run before bindings or listeners are used, and are replaced when the
 * runtime resets.
 */
#include "kite/utils/Assets.h"

#include <string>

#include "kite/display/BitmapData.h"
#include "kite/display/MovieClip.h"
#include "kite/display/Sprite.h"
#include "kite/events/Event.h"
#include "kite/events/EventDispatcher.h"
#include "kite/media/Sound.h"
#include "kite/text/Font.h"
#include "kite/utils/AssetCache.h"
#include "kite/utils/AssetLibrary.h"
#include "kite/utils/ByteArray.h"
#include "plat/app/Future.h"
#include "plat/app/Promise.h"
#include "plat/graphics/Image.h"
#include "plat/media/AudioBuffer.h"
#include "plat/media/vorbis/VorbisFile.h"
#include "plat/text/Font.h"
#include "plat/utils/AssetLibrary.h"
#include "plat/utils/Assets.h"
#include "plat/utils/Log.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Reflect.h"
#include "runtime/Type.h"

namespace kite::utils {

using plat::app::Future;
using plat::app::Promise;
using PlatAssets = plat::utils::Assets;

// Keyed by the full id, library prefix included. It is null until registerClass has run, a state
// that cacheOn tests for.
rt::Ref<IAssetCache> Assets::cache;
rt::Ref<events::EventDispatcher> Assets::dispatcher;
// Binding a name a second time replaces the library stored for it, which is why unregisterBinding
// compares libraries before it removes an entry.
rt::Ref<rt::Anon> Assets::libraryBindings;

namespace {

// The one listener on the registry's change signal, so that it is added at most once.
rt::Callback<void()>& changeListener() {
    // Function-local, so it is built on first use, and the same object then goes to has, add and
    // remove; the reset hook relies on this to find the listener again.
    static rt::Callback<void()> listener([] { Assets::PlatAssets_onChange(); });
    return listener;
}

// Evaluated anew at each look-up and each store, so switching the cache off takes effect at once,
// even for a load that is already under way. The null test comes before get_enabled is called.
bool cacheOn(bool useCache) { return useCache && Assets::cache && Assets::cache->get_enabled(); }

// Appended, not "\"" + std::string: GCC 12 reports a bogus overlapping copy in that insert at -O3.
std::string quoted(const rt::String& s) { return std::string(1, '"').append(s.view()).append(1, '"'); }

// Starts from an empty font and fills it when the value holds a platform font, so the result is
// not null even for a null or foreign value.
rt::Ref<text::Font> displayFontOf(const rt::Dynamic& platFont) {
    auto font = rt::make<text::Font>(rt::String());
    if (auto f = platFont.as<plat::text::Font>()) font->fromPlatFont_(f.get());
    return font;
}

// Errors and progress of the registry's future go to the promise unchanged.
template <class P>
void passOn(const rt::Ref<Future>& from, const rt::Ref<P>& promise) {
    // The completion handler is left to the caller, because each loader converts its value
    // differently and may turn an unusable one into an error.
    from->onError([promise](rt::Dynamic e) { promise->error(e); });
    from->onProgress([promise](int32_t a, int32_t b) { promise->progress(a, b); });
}

}  // namespace

// Splits at the first colon, so later ones stay in the symbol id: "ui:button:up" gives "ui" and
// "button:up". An id without a colon, such as "logo", is the symbol id as a whole.
Assets::SplitId Assets::splitId_(const rt::String& id) {
    std::string_view v = id.view();
    size_t colon = v.find(':');
    if (colon == std::string_view::npos) return {rt::String(""), id};
    return {rt::String(v.substr(0, colon)), rt::String(v.substr(colon + 1))};
}

bool Assets::exists(const rt::String& id, const rt::String& type) { return PlatAssets::exists(id, type); }

bool Assets::isValidBitmapData(const rt::Ref<display::BitmapData>& bitmapData) {
    // Bitmap data that has lost its image counts as invalid. getBitmapData and loadBitmapData
    // treat such a cache entry as a miss and fetch the image again.
    return bitmapData && bitmapData->image;
}

// Returns null when the registry has no image, and caches nothing then, so a later call asks
// again. A fresh result overwrites a cache entry that was found invalid.
rt::Ref<display::BitmapData> Assets::getBitmapData(const rt::String& id, bool useCache) {
    if (cacheOn(useCache) && cache->hasBitmapData(id)) {
        rt::Ref<display::BitmapData> cached = cache->getBitmapData(id);
        if (isValidBitmapData(cached)) return cached;
    }
    auto image = PlatAssets::getImage(id, false).as<plat::graphics::Image>();
    if (!image) return nullptr;
    rt::Ref<display::BitmapData> bitmapData = display::BitmapData::fromImage(image);
    if (cacheOn(useCache)) cache->setBitmapData(id, bitmapData);
    return bitmapData;
}

// Nothing is copied on the conversion: bytes that already are a byte array come back as the same
// object, others share their storage, so writing to the result changes the bytes the registry
// returned.
rt::Ref<ByteArrayData> Assets::getBytes(const rt::String& id) { return ByteArray::fromBytes(PlatAssets::getBytes(id)); }

rt::Ref<text::Font> Assets::getFont(const rt::String& id, bool useCache) {
    if (cacheOn(useCache) && cache->hasFont(id)) return cache->getFont(id);
    rt::Dynamic platFont = PlatAssets::getFont(id, false);
    // Tested before displayFontOf so that the empty font standing for a missing asset is not
    // cached; once the registry has the font, the next call finds it.
    if (!platFont.as<plat::text::Font>()) return rt::make<text::Font>(rt::String());
    rt::Ref<text::Font> font = displayFontOf(platFont);
    if (cacheOn(useCache)) cache->setFont(id, font);
    return font;
}

rt::Ref<plat::utils::AssetLibrary> Assets::getLibrary(const rt::String& name) { return PlatAssets::getLibrary(name); }

// Tells three failures apart in the log, each giving null: no such library, a clip that exists but
// is not local, and no such clip. The library is asked with the symbol id, while the messages
// about the clip show the full id.
rt::Ref<display::MovieClip> Assets::getMovieClip(const rt::String& id) {
    SplitId split = splitId_(id);
    rt::Ref<plat::utils::AssetLibrary> library = PlatAssets::getLibrary(split.libraryName);
    if (!library) {
        plat::utils::Log::error(rt::Dynamic(rt::String("There is no asset library named " + quoted(split.libraryName))));
        return nullptr;
    }
    // The registry hands out platform libraries, which have no getMovieClip. One that is not
    // display-level gives null here and ends in the "no MovieClip" error below.
    auto* display = dynamic_cast<AssetLibrary*>(library.get());
    if (display && display->exists(split.symbolId, rt::String("MOVIE_CLIP"))) {
        if (display->isLocal(split.symbolId, rt::String("MOVIE_CLIP"))) return display->getMovieClip(split.symbolId);
        plat::utils::Log::error(rt::Dynamic(rt::String("MovieClip asset " + quoted(id) + " exists, but only asynchronously")));
        return nullptr;
    }
    plat::utils::Log::error(rt::Dynamic(rt::String("There is no MovieClip asset with an ID of " + quoted(id))));
    return nullptr;
}

// Does not look in the sound cache: the registry supplies just the path, and the file is opened as
// Vorbis on every call. The unnamed flag has no effect.
rt::Ref<media::Sound> Assets::getMusic(const rt::String& id, bool) {
    rt::String path = PlatAssets::getPath(id);
    auto vorbis = plat::media::vorbis::VorbisFile::fromFile(path);
    return media::Sound::fromAudioBuffer(plat::media::AudioBuffer::fromVorbisFile(vorbis));
}

rt::String Assets::getPath(const rt::String& id) { return PlatAssets::getPath(id); }

// Null when the registry has no audio buffer; that outcome is not cached, so the next call tries
// again.
rt::Ref<media::Sound> Assets::getSound(const rt::String& id, bool useCache) {
    if (cacheOn(useCache) && cache->hasSound(id)) return cache->getSound(id);
    auto buffer = PlatAssets::getAudioBuffer(id, false).as<plat::media::AudioBuffer>();
    if (!buffer) return nullptr;
    rt::Ref<media::Sound> sound = media::Sound::fromAudioBuffer(buffer);
    if (cacheOn(useCache)) cache->setSound(id, sound);
    return sound;
}

rt::String Assets::getText(const rt::String& id) { return PlatAssets::getText(id); }

bool Assets::hasLibrary(const rt::String& name) { return PlatAssets::hasLibrary(name); }

// An asset in the display cache is local whatever its library says. A null type matches all three
// cached kinds, and "MUSIC" shares the sound entries with "SOUND"; a type such as "TEXT" goes
// straight to the library. The cache is asked with the full id, the library with the symbol id. An
// unknown library gives false.
bool Assets::isLocal(const rt::String& id, const rt::String& type, bool useCache) {
    if (cacheOn(useCache)) {
        bool any = type.isNull();
        if ((any || type == "IMAGE") && cache->hasBitmapData(id)) return true;
        if ((any || type == "FONT") && cache->hasFont(id)) return true;
        if ((any || type == "SOUND" || type == "MUSIC") && cache->hasSound(id)) return true;
    }
    SplitId split = splitId_(id);
    rt::Ref<plat::utils::AssetLibrary> library = PlatAssets::getLibrary(split.libraryName);
    return library && library->isLocal(split.symbolId, type);
}

rt::Ref<rt::Array> Assets::list(const rt::String& type) { return PlatAssets::list(type); }

rt::Ref<Future> Assets::loadBitmapData(const rt::String& id, bool useCache) {
    auto promise = rt::make<Promise<rt::Dynamic>>();
    if (cacheOn(useCache) && cache->hasBitmapData(id)) {
        rt::Ref<display::BitmapData> cached = cache->getBitmapData(id);
        // A valid cached bitmap completes the promise at once, so the caller gets a finished
        // future and no load is started.
        if (isValidBitmapData(cached)) return promise->complete(rt::Dynamic(cached))->future;
    }
    rt::Ref<Future> load = PlatAssets::loadImage(id, false);
    passOn(load, promise);
    load->onComplete([promise, id, useCache](rt::Dynamic v) {
        auto image = v.as<plat::graphics::Image>();
        // A load can succeed and still deliver something that is not an image; this turns that
        // into a failed future, so a caller need not test for null.
        if (!image) return void(promise->error(rt::Dynamic(rt::String("[Assets] Could not load Image " + quoted(id)))));
        rt::Ref<display::BitmapData> bitmapData = display::BitmapData::fromImage(image);
        if (cacheOn(useCache)) cache->setBitmapData(id, bitmapData);
        promise->complete(rt::Dynamic(bitmapData));
    });
    return promise->future;
}

rt::Ref<Future> Assets::loadBytes(const rt::String& id) {
    auto promise = rt::make<Promise<rt::Dynamic>>();
    rt::Ref<Future> load = PlatAssets::loadBytes(id);
    // Null or foreign bytes complete the future with a null byte array and do not fail it, unlike
    // the image and sound loaders.
    load->onComplete([promise](rt::Dynamic v) {
        promise->complete(rt::Dynamic(ByteArray::fromBytes(v.as<plat::utils::Bytes>())));
    });
    load->onProgress([promise](int32_t a, int32_t b) { promise->progress(a, b); });
    load->onError([promise](rt::Dynamic e) { promise->error(e); });
    return promise->future;
}

rt::Ref<Future> Assets::loadFont(const rt::String& id, bool useCache) {
    auto promise = rt::make<Promise<rt::Dynamic>>();
    if (cacheOn(useCache) && cache->hasFont(id)) return promise->complete(rt::Dynamic(cache->getFont(id)))->future;
    rt::Ref<Future> load = PlatAssets::loadFont(id);
    passOn(load, promise);
    load->onComplete([promise, id, useCache](rt::Dynamic v) {
        rt::Ref<text::Font> font = displayFontOf(v);
        if (cacheOn(useCache)) cache->setFont(id, font);
        promise->complete(rt::Dynamic(font));
    });
    return promise->future;
}

// Completes with a display-level library, or with null when the loaded value is no library. A
// plain platform library is wrapped and registered again under the same name, so that later
// look-ups, such as the one in getMovieClip, find a library that passes their cast.
rt::Ref<Future> Assets::loadLibrary(const rt::String& name) {
    return PlatAssets::loadLibrary(name)->then([name](rt::Dynamic v) {
        auto library = v.as<plat::utils::AssetLibrary>();
        if (!library) return Future::withValue(rt::Dynamic());
        if (dynamic_cast<AssetLibrary*>(library.get())) return Future::withValue(v);
        rt::Ref<AssetLibrary> wrapper = AssetLibrary::displayLevel_(library);
        PlatAssets::registerLibrary(name, wrapper);
        return Future::withValue(rt::Dynamic(wrapper));
    });
}

// Reports a missing library or clip through a failed future, where getMovieClip logs and returns
// null. It does not ask isLocal, so a clip that getMovieClip refuses as asynchronous is still
// requested here.
rt::Ref<Future> Assets::loadMovieClip(const rt::String& id) {
    auto promise = rt::make<Promise<rt::Dynamic>>();
    SplitId split = splitId_(id);
    rt::Ref<plat::utils::AssetLibrary> library = PlatAssets::getLibrary(split.libraryName);
    if (!library)
        return promise->error(rt::Dynamic(rt::String("[Assets] There is no asset library named " + quoted(split.libraryName))))
            ->future;
    auto* display = dynamic_cast<AssetLibrary*>(library.get());
    if (display && display->exists(split.symbolId, rt::String("MOVIE_CLIP")))
        return promise->completeWith(display->loadMovieClip(split.symbolId))->future;
    return promise->error(rt::Dynamic(rt::String("[Assets] There is no MovieClip asset with an ID of " + quoted(id))))->future;
}

// Unlike getMusic, this takes the route of loadSound, so the result is put in the sound cache when
// caching is on.
rt::Ref<Future> Assets::loadMusic(const rt::String& id, bool useCache) { return loadSound(id, useCache); }

// Does not look in the display cache first: the flag is handed on to the registry, and the
// finished sound is stored for later getSound calls.
rt::Ref<Future> Assets::loadSound(const rt::String& id, bool useCache) {
    auto promise = rt::make<Promise<rt::Dynamic>>();
    rt::Ref<Future> load = PlatAssets::loadAudioBuffer(id, useCache);
    passOn(load, promise);
    load->onComplete([promise, id, useCache](rt::Dynamic v) {
        auto buffer = v.as<plat::media::AudioBuffer>();
        if (!buffer) return void(promise->error(rt::Dynamic(rt::String("[Assets] Could not load Sound " + quoted(id)))));
        rt::Ref<media::Sound> sound = media::Sound::fromAudioBuffer(buffer);
        if (cacheOn(useCache)) cache->setSound(id, sound);
        promise->complete(rt::Dynamic(sound));
    });
    return promise->future;
}

rt::Ref<Future> Assets::loadText(const rt::String& id) { return PlatAssets::loadText(id); }

void Assets::registerLibrary(const rt::String& name, const rt::Ref<AssetLibrary>& library) {
    PlatAssets::registerLibrary(name, library);
}

void Assets::unloadLibrary(const rt::String& name) { PlatAssets::unloadLibrary(name); }

void Assets::registerBinding(const rt::String& className, const rt::Ref<AssetLibrary>& library) {
    if (!className.isNull()) libraryBindings->set(className, rt::Dynamic(library));
}

// Removes the entry only while it still points at this library. If library A binds "Hero" and
// library B then binds it too, A's unregistering leaves B's binding in place.
void Assets::unregisterBinding(const rt::String& className, const rt::Ref<AssetLibrary>& library) {
    if (className.isNull() || !libraryBindings->has(className.view())) return;
    if (libraryBindings->get(className.view()).asObject() == library.get()) libraryBindings->remove(className.view());
}

// Ties an object to its library symbol by calling its `__bind` with the library and the class
// name. Without an instance the call is put off: a function left in Sprite::constructor_ makes it
// on the sprite it is given. An unbound name logs a warning and leaves constructor_ as it was.
void Assets::initBinding(const rt::String& className, const rt::Ref<rt::Object>& instance) {
    if (className.isNull() || !libraryBindings->has(className.view())) {
        plat::utils::Log::warn(rt::Dynamic(rt::String("No asset is registered as " + quoted(className))));
        return;
    }
    rt::Dynamic library = libraryBindings->get(className.view());
    std::vector<rt::Dynamic> args{library, rt::Dynamic(className)};
    if (!instance) {
        // The arguments are captured by value, so the library found now is the one used later,
        // even if the binding has changed by then.
        display::Sprite::constructor_ = rt::make<rt::Function>([args](rt::Args a) {
            rt::Dynamic sprite = rt::arg(a, 0);
            return rt::Reflect::callMethod(rt::Reflect::field(sprite, "__bind"), args);
        });
        return;
    }
    // Drops a function left by an earlier call without an instance, and does so before `__bind`
    // runs, so that nothing created during the bind can pick it up.
    display::Sprite::constructor_ = nullptr;
    rt::Dynamic self(instance);
    rt::Reflect::callMethod(rt::Reflect::field(self, "__bind"), args);
}

const rt::ClassInfo* Assets::resolveClass(const rt::String& name) { return rt::Type::resolveClass(name.view()); }
const rt::EnumInfo* Assets::resolveEnum(const rt::String& name) { return rt::Type::resolveEnum(name.view()); }

void Assets::addEventListener(const rt::String& type, const rt::Dynamic& listener, bool useCapture, int32_t priority,
                              bool useWeakReference) {
    // The registry's signal is hooked up on the first call, whatever event type is asked for, so
    // no change is relayed before someone listens. Removing listeners does not unhook it; the
    // reset hook does.
    if (PlatAssets::onChange && !PlatAssets::onChange->has(changeListener())) PlatAssets::onChange->add(changeListener());
    dispatcher->addFunctionListener_(type, listener, useCapture, priority, useWeakReference);
}

void Assets::removeEventListener(const rt::String& type, const rt::Dynamic& listener, bool useCapture) {
    dispatcher->removeFunctionListener_(type, listener, useCapture);
}

bool Assets::hasEventListener(const rt::String& type) { return dispatcher->hasEventListener(type); }

bool Assets::dispatchEvent(events::Event& event) { return dispatcher->dispatchEvent(event); }

// Runs when the registry signals a change and passes it on as a new event through this class's own
// dispatcher.
void Assets::PlatAssets_onChange() {
    events::Event event(events::Event::CHANGE);
    dispatcher->dispatchEvent(event);
}

void Assets::registerClass() {
    // Shared by the first start and the reset hook, so both leave an empty cache, a dispatcher
    // without listeners and no bindings.
    auto start = [] {
        cache = rt::make<AssetCache>();
        dispatcher = rt::make<events::EventDispatcher>();
        libraryBindings = rt::make<rt::Anon>();
    };
    start();
    rt::Registry::addResetHook([start] {
        // Unhooked before the dispatcher is replaced, so that the state after a reset matches a
        // first start: addEventListener hooks the signal again when it is next called.
        if (PlatAssets::onChange) PlatAssets::onChange->remove(changeListener());
        start();
    });
    // The three fields are registered by address, so access by name sees the objects that a later
    // reset puts in. The defaults repeat those declared in the header and have to be changed
    // together with them.
    rt::ClassBuilder<Assets>("kite.utils.Assets")
        .staticField("cache", &cache)
        .staticField("dispatcher", &dispatcher)
        .staticField("libraryBindings", &libraryBindings)
        .staticMethod("exists", &exists, rt::defaults(rt::String()))
        .staticMethod("getBitmapData", &getBitmapData, rt::defaults(true))
        .staticMethod("getBytes", &getBytes)
        .staticMethod("getFont", &getFont, rt::defaults(true))
        .staticMethod("getLibrary", &getLibrary)
        .staticMethod("getMovieClip", &getMovieClip)
        .staticMethod("getMusic", &getMusic, rt::defaults(true))
        .staticMethod("getPath", &getPath)
        .staticMethod("getSound", &getSound, rt::defaults(true))
        .staticMethod("getText", &getText)
        .staticMethod("hasLibrary", &hasLibrary)
        .staticMethod("isLocal", &isLocal, rt::defaults(rt::String(), true))
        .staticMethod("list", &list, rt::defaults(rt::String()))
        .staticMethod("loadBitmapData", &loadBitmapData, rt::defaults(true))
        .staticMethod("loadBytes", &loadBytes)
        .staticMethod("loadFont", &loadFont, rt::defaults(true))
        .staticMethod("loadLibrary", &loadLibrary)
        .staticMethod("loadMovieClip", &loadMovieClip)
        .staticMethod("loadMusic", &loadMusic, rt::defaults(true))
        .staticMethod("loadSound", &loadSound, rt::defaults(true))
        .staticMethod("loadText", &loadText)
        .staticMethod("registerLibrary", &registerLibrary)
        .staticMethod("unloadLibrary", &unloadLibrary)
        .staticMethod("registerBinding", &registerBinding)
        .staticMethod("unregisterBinding", &unregisterBinding)
        .staticMethod("initBinding", &initBinding, rt::defaults(rt::Ref<rt::Object>()))
        // By name a class or enumeration answers with its dotted name, or null.
        .staticMethod("resolveClass",
                      [](const rt::String& name) {
                          const rt::ClassInfo* c = resolveClass(name);
                          return c ? c->name : rt::String();
                      })
        .staticMethod("resolveEnum",
                      [](const rt::String& name) {
                          const rt::EnumInfo* e = resolveEnum(name);
                          return e ? e->name : rt::String();
                      })
        .staticMethod("isValidBitmapData", &isValidBitmapData)
        .staticMethod("isValidSound", &isValidSound)
        .staticMethod("addEventListener", &addEventListener, rt::defaults(false, int32_t(0), false))
        .staticMethod("removeEventListener", &removeEventListener, rt::defaults(false))
        .staticMethod("hasEventListener", &hasEventListener)
        .staticMethod("dispatchEvent", [](const rt::Ref<events::Event>& e) { return e ? dispatchEvent(*e) : false; })
        .staticMethod("PlatAssets_onChange", &PlatAssets_onChange);
}

}  // namespace kite::utils
