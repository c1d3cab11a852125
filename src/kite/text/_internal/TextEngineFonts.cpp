// The text engine's font lookup: registered fonts by name or path, font files, bold and italic variants
// of registered families, and the device fonts "_sans", "_serif" and "_typewriter".
#include <array>
#include <string>
#include <string_view>

#include "kite/text/_internal/DefaultFontSet.h"
#include "kite/text/_internal/TextEngine.h"
#include "plat/text/SystemFonts.h"
#include "runtime/Array.h"
#include "runtime/Regex.h"

namespace kite::text::_internal {

std::unordered_map<rt::String, rt::Ref<DefaultFontSet>>* TextEngine::defaultFonts_ = nullptr;

namespace {

// A device name with its four files (normal, bold, italic, bold italic) and the family that fontconfig
// matches when a file is missing.
struct DeviceFamily {
    std::string_view name;
    std::array<std::string_view, 4> files;
    std::string_view family;
};
constexpr std::array<DeviceFamily, 3> kDeviceFamilies{{
    {"_sans", {"/arial.ttf", "/arialbd.ttf", "/ariali.ttf", "/arialbi.ttf"}, "Arial"},
    {"_serif", {"/times.ttf", "/timesbd.ttf", "/timesi.ttf", "/timesbi.ttf"}, "Times New Roman"},
    {"_typewriter", {"/cour.ttf", "/courbd.ttf", "/couri.ttf", "/courbi.ttf"}, "Courier New"},
}};

// The classic families that no installed font is named after: text in them takes the matching device
// font, in the format's style, instead of falling to serif.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kClassicFamilies{{
    {"Arial", "_sans"}, {"Times New Roman", "_serif"}, {"Courier New", "_typewriter"}}};

bool isDeviceName(std::string_view name) { return name == "_sans" || name == "_serif" || name == "_typewriter"; }

std::string removeAll(std::string s, std::string_view what) {
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at)) s.erase(at, what.size());
    return s;
}

bool has(const rt::String& name) { return Font::fontByName_.count(name) != 0; }

// The family name and style a format asks for, with the registered variant that it names when one is
// registered (the flags the variant covers then cleared).
struct Variant {
    rt::String name;
    bool bold = false;
    bool italic = false;
    bool found = false;
};

Variant variantOf(const TextFormat& format) {
    Variant v{format.font.isNull() ? rt::String("_serif") : format.font, format.bold.value_or(false),
              format.italic.value_or(false)};
    std::string prefix = removeAll(removeAll(std::string(v.name.view()), " Normal"), " Regular");
    auto tryName = [&](std::string_view suffix, bool clearBold, bool clearItalic) {
        rt::String candidate(prefix + std::string(suffix));
        if (!has(candidate)) return false;
        v.name = candidate;
        v.found = true;
        if (clearBold) v.bold = false;
        if (clearItalic) v.italic = false;
        return true;
    };
    if (v.bold && v.italic && tryName(" Bold Italic", true, true)) return v;
    if (v.bold && tryName(" Bold", true, false)) return v;
    if (v.italic) tryName(" Italic", false, true);
    return v;
}

rt::Ref<Font> loadDeviceFile(const DeviceFamily& family, size_t style) {
    rt::Ref<Font> font = TextEngine::findFont(rt::String::concat({Font::fontsDirectory_().view(), family.files[style]}));
    if (font) return font;
    // No such file in the fonts folder: the installed font that the system maps the classic family to.
    rt::String file = plat::text::SystemFonts::matchFile(rt::String(family.family), style == 1 || style == 3,
                                                         style == 2 || style == 3);
    return file.isNull() ? nullptr : TextEngine::findFont(file);
}

}  // namespace

rt::Ref<Font> TextEngine::findFont(const rt::String& name) {
    if (name.isNull()) return nullptr;
    for (const rt::Dynamic& entry : Font::registeredFonts().items) {
        rt::Ref<Font> f = entry.as<Font>();
        if (!f) continue;
        bool matches = f->name == name ||
                       (!f->fontPath_.isNull() && (f->fontPath_ == name || f->fontPathWithoutDirectory_ == name));
        if (matches && f->initialize_()) return f;
    }
    rt::Ref<Font> font = Font::fromFile(name);
    if (font) Font::register_(font);
    return font;
}

rt::Ref<Font> TextEngine::findFontVariant(const TextFormat& format) {
    Variant v = variantOf(format);
    if (v.found) return findFont(v.name);
    return findFont(format.font.isNull() ? rt::String("_serif") : format.font);
}

rt::Ref<Font> TextEngine::getDefaultFont(const rt::String& name, bool bold, bool italic) {
    if (!defaultFonts_) {
        defaultFonts_ = new std::unordered_map<rt::String, rt::Ref<DefaultFontSet>>();
        for (const DeviceFamily& family : kDeviceFamilies) {
            (*defaultFonts_)[rt::String(family.name)] = rt::make<DefaultFontSet>(
                loadDeviceFile(family, 0), loadDeviceFile(family, 1), loadDeviceFile(family, 2), loadDeviceFile(family, 3));
        }
    }
    auto it = defaultFonts_->find(name);
    if (it == defaultFonts_->end()) return nullptr;
    return it->second->getFont(bold, italic);
}

rt::Ref<Font> TextEngine::getFontInstance(const TextFormat& format) {
    bool bold = format.bold.value_or(false), italic = format.italic.value_or(false);
    if (!format.font.isNull()) {
        if (isDeviceName(format.font.view())) {
            if (rt::Ref<Font> f = getDefaultFont(format.font, bold, italic)) return f;
        }
        if (rt::Ref<Font> f = findFontVariant(format)) return f;
        for (const auto& [family, device] : kClassicFamilies)
            if (format.font.view() == family)
                if (rt::Ref<Font> f = getDefaultFont(rt::String(device), bold, italic)) return f;
    }
    return getDefaultFont(rt::String("_serif"), bold, italic);
}

rt::String TextEngine::getFont(const TextFormat& format) {
    Variant v = variantOf(format);
    std::string_view name = v.name.view();
    if (!v.found) {
        auto says = [name](std::string_view word) {
            std::string inner = " " + std::string(word) + " ", tail = " " + std::string(word);
            return name.find(inner) != std::string_view::npos ||
                   (name.size() >= tail.size() && name.substr(name.size() - tail.size()) == tail);
        };
        if (says("Bold")) v.bold = false;
        if (says("Italic")) v.italic = false;
    }
    std::string family;
    if (name == "_sans") family = "sans-serif";
    else if (name == "_serif") family = "serif";
    else if (name == "_typewriter") family = "monospace";
    else {
        static rt::Ref<rt::Regex> quotes = rt::make<rt::Regex>(std::string_view(R"(^[\s'"]+(.*)[\s'"]+$)"), "");
        family = "'" + std::string(rt::String::fromUtf16(quotes->replace(v.name.toUtf16(), u"$1")).view()) + "'";
    }
    int32_t size = format.size.value_or(0);
    std::string out = std::string(v.italic ? "italic " : "normal ") + "normal " + (v.bold ? "bold " : "normal ") +
                      std::to_string(size) + "px/" + std::to_string(size + 3) + "px " + family;
    return rt::String(out);
}

}  // namespace kite::text::_internal
