#pragma once
// The display framework's font: a platform font face with display attributes, and the process-wide
// registry of fonts that text layout looks fonts up in.
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "plat/text/Font.h"

namespace rt {
class Array;
struct ClassInfo;
}  // namespace rt

namespace kite::text {

class Font : public plat::text::Font {
public:
    std::optional<int32_t> fontStyle;  // FontStyle code; nothing sets it
    std::optional<int32_t> fontType;   // FontType code; nothing sets it
    bool initialized_ = false;

    // Registered fonts by the name they had when registered; the last registration of a name wins.
    static std::unordered_map<rt::String, rt::Ref<Font>> fontByName_;
    // Every registration in order (a font registered twice is listed twice). An array of fonts, so that
    // enumerateFonts() can hand out the registry itself; made on first use.
    static rt::Ref<rt::Array> registeredFonts_;
    static rt::Array& registeredFonts();
    // Where device font files are looked for; null means the system's fonts directory. Tests point it
    // at a folder of their own.
    static rt::String fontsDirectoryOverride_;

    explicit Font(rt::String name = {});

    // Makes sure the font has a face with its metrics: true once it has one, or once the bytes of its
    // local asset id were tried; false while neither is possible.
    bool initialize_();
    // Copies name, face, metrics, id and paths from the platform font; null changes nothing.
    void fromPlatFont_(const plat::text::Font* font);
    rt::String get_fontName() const { return name; }
    rt::String set_fontName(const rt::String& value) { return name = value; }

    // The registry itself without device fonts; with them a new list that adds a font (or null, when no
    // face loads) for every file of the fonts folders whose lower-cased name contains ".ttf".
    static rt::Ref<rt::Array> enumerateFonts(bool enumerateDeviceFonts = false);
    // Null when no face loads.
    static rt::Ref<Font> fromBytes(const rt::Ref<plat::utils::Bytes>& bytes);
    static rt::Ref<Font> fromFile(const rt::String& path);
    // Futures of fonts, over the platform loaders; a face that does not load gives a font without one.
    static rt::Ref<plat::app::Future> loadFromBytes(const rt::Ref<plat::utils::Bytes>& bytes);
    static rt::Ref<plat::app::Future> loadFromFile(const rt::String& path);
    static rt::Ref<plat::app::Future> loadFromName(const rt::String& name);
    // Registers a font object, or a new instance of a class (rt::ClassInfo); any other object, or a class
    // whose instances are no fonts, throws "Invalid Cast"; null does nothing.
    static void registerFont(const rt::Dynamic& font);
    // Registers a new instance of the class; a class whose instances are no fonts throws "Invalid Cast".
    static void registerFont(const rt::ClassInfo* fontClass);
    // Appends to the list and sets the name map at the font's current name.
    static void register_(const rt::Ref<Font>& font);
    // The folder that device fonts come from, without a trailing separator.
    static rt::String fontsDirectory_();

    static void registerClass();
};

}  // namespace kite::text
