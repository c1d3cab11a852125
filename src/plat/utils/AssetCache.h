#pragma once
// The registry's cache of decoded images, fonts and audio buffers by full asset id, with its switch
// and clearing by id prefix.
#include <cstdint>

#include "runtime/Anon.h"
#include "runtime/String.h"

namespace plat::utils {

class AssetCache : public rt::Object {
public:
    AssetCache();

    rt::Ref<rt::Anon> audio;
    bool enabled = true;
    rt::Ref<rt::Anon> image;
    rt::Ref<rt::Anon> font;
    int32_t version = 301173;

    bool exists(const rt::String& id, const rt::String& type = rt::String()) const;
    // Throws for a value of the wrong kind, or a type the cache does not keep.
    void set(const rt::String& id, const rt::String& type, const rt::Dynamic& asset);
    // Whether set would take the value (so callers can cache only what it accepts).
    static bool accepts(const rt::String& type, const rt::Dynamic& asset);
    void clear(const rt::String& prefix = rt::String());

    static void registerClass();
};

// An asset id taken apart: the library before the first ":", the symbol after it.
class LibrarySymbol : public rt::Object {
public:
    explicit LibrarySymbol(const rt::String& id);
    rt::Ref<rt::Object> library;  // the AssetLibrary, or null
    rt::String libraryName;
    rt::String symbolName;
    bool exists(const rt::String& type = rt::String());
    bool isLocal(const rt::String& type = rt::String());
    static void registerClass();
};

}  // namespace plat::utils
