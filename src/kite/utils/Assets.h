#pragma once
// The display framework's entry to the platform asset registry: it turns the registry's images, audio
// buffers, fonts and bytes into bitmap data, sounds, display fonts and byte arrays, finds movie clips in
// display-level libraries, keeps its own cache in front of the registry, keeps the class bindings that
// tie library symbols to classes, and re-dispatches the registry's change signal as "change".
// Static members only; main thread only.
#include <cstdint>

#include "kite/utils/ByteArrayData.h"
#include "runtime/Anon.h"
#include "runtime/Array.h"

namespace plat::app {
class Future;
}
namespace plat::utils {
class AssetLibrary;
}
namespace rt {
struct ClassInfo;
struct EnumInfo;
}  // namespace rt
namespace kite::display {
class BitmapData;
class MovieClip;
}  // namespace kite::display
namespace kite::events {
class Event;
class EventDispatcher;
}  // namespace kite::events
namespace kite::media {
class Sound;
}
namespace kite::text {
class Font;
}

namespace kite::utils {

class AssetLibrary;
class IAssetCache;

class Assets {
public:
    static rt::Ref<IAssetCache> cache;
    static rt::Ref<events::EventDispatcher> dispatcher;
    static rt::Ref<rt::Anon> libraryBindings;  // class name -> AssetLibrary

    static bool exists(const rt::String& id, const rt::String& type = rt::String());
    static rt::Ref<display::BitmapData> getBitmapData(const rt::String& id, bool useCache = true);
    static rt::Ref<ByteArrayData> getBytes(const rt::String& id);
    // Never null: an empty font when the registry has none.
    static rt::Ref<text::Font> getFont(const rt::String& id, bool useCache = true);
    static rt::Ref<plat::utils::AssetLibrary> getLibrary(const rt::String& name);
    // A new movie clip from a display-level library; errors go through Log.error.
    static rt::Ref<display::MovieClip> getMovieClip(const rt::String& id);
    // A new streamed sound on every call, never cached; without a buffer when the file does not open.
    static rt::Ref<media::Sound> getMusic(const rt::String& id, bool useCache = true);
    static rt::String getPath(const rt::String& id);
    static rt::Ref<media::Sound> getSound(const rt::String& id, bool useCache = true);
    static rt::String getText(const rt::String& id);
    static bool hasLibrary(const rt::String& name);
    static bool isLocal(const rt::String& id, const rt::String& type = rt::String(), bool useCache = true);
    static rt::Ref<rt::Array> list(const rt::String& type = rt::String());
    static rt::Ref<plat::app::Future> loadBitmapData(const rt::String& id, bool useCache = true);
    static rt::Ref<plat::app::Future> loadBytes(const rt::String& id);
    static rt::Ref<plat::app::Future> loadFont(const rt::String& id, bool useCache = true);
    static rt::Ref<plat::app::Future> loadLibrary(const rt::String& name);
    static rt::Ref<plat::app::Future> loadMovieClip(const rt::String& id);
    static rt::Ref<plat::app::Future> loadMusic(const rt::String& id, bool useCache = true);
    static rt::Ref<plat::app::Future> loadSound(const rt::String& id, bool useCache = true);
    static rt::Ref<plat::app::Future> loadText(const rt::String& id);
    static void registerLibrary(const rt::String& name, const rt::Ref<AssetLibrary>& library);
    static void unloadLibrary(const rt::String& name);

    static void registerBinding(const rt::String& className, const rt::Ref<AssetLibrary>& library);
    static void unregisterBinding(const rt::String& className, const rt::Ref<AssetLibrary>& library);
    static void initBinding(const rt::String& className, const rt::Ref<rt::Object>& instance = nullptr);
    static const rt::ClassInfo* resolveClass(const rt::String& name);
    static const rt::EnumInfo* resolveEnum(const rt::String& name);
    static bool isValidBitmapData(const rt::Ref<display::BitmapData>& bitmapData);
    static bool isValidSound(const rt::Ref<media::Sound>&) { return true; }

    static void addEventListener(const rt::String& type, const rt::Dynamic& listener, bool useCapture = false,
                                 int32_t priority = 0, bool useWeakReference = false);
    static void removeEventListener(const rt::String& type, const rt::Dynamic& listener, bool useCapture = false);
    static bool hasEventListener(const rt::String& type);
    static bool dispatchEvent(events::Event& event);
    static void PlatAssets_onChange();

    // An id split at its first ":": the library name before it (empty without one) and the symbol id.
    struct SplitId {
        rt::String libraryName;
        rt::String symbolId;
    };
    static SplitId splitId_(const rt::String& id);

    static void registerClass();
};

}  // namespace kite::utils
