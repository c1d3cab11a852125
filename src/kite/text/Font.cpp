/*
 * Builds display fonts from bytes, files, assets or platform fonts and keeps the process-wide
 * registry that enumerateFonts hands out. The loaders create an empty Font and fill it through the
 * platform base class, and a face counts as loaded once src is set. Registration writes to two
 * places, an ordered array and a map by name, which register_ changes together. The array is made
 * on demand and both are emptied by the hook that registerClass installs, so code here reaches the
 * array through registeredFonts() first.
 */
#include "kite/text/Font.h"

#include "plat/app/Future.h"
#include "plat/system/System.h"
#include "plat/text/SystemFonts.h"
#include "plat/utils/Assets.h"
#include "plat/utils/Bytes.h"
#include "runtime/Anon.h"
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Thrown.h"
#include "runtime/Type.h"

namespace kite::text {

std::unordered_map<rt::String, rt::Ref<Font>> Font::fontByName_;
rt::Ref<rt::Array> Font::registeredFonts_;
rt::String Font::fontsDirectoryOverride_;

rt::Array& Font::registeredFonts() {
    // The reset hook sets the array back to null, so this test also rebuilds it after a reset and
    // not just on the first call of the process.
    if (!registeredFonts_) registeredFonts_ = rt::make<rt::Array>();
    return *registeredFonts_;
}

Font::Font(rt::String name) : plat::text::Font(std::move(name)) {}

bool Font::initialize_() {
    if (initialized_) return true;
    // A face that is already there needs no asset. An unitsPerEM of 0 marks metrics that were not
    // read yet, and reading them is skipped when they came along with the face.
    if (src) {
        if (unitsPerEM == 0) initializeSource_();
        return initialized_ = true;
    }
    // The asset's bytes are tried once; bytes that hold no face still count as done.
    if (!fontID_.isNull() && plat::utils::Assets::isLocal(fontID_, rt::String(), true)) {
        fromBytes_(plat::utils::Assets::getBytes(fontID_));
        return initialized_ = true;
    }
    // initialized_ stays false here, so a later call tries again, for instance once the asset has
    // become local.
    return false;
}

void Font::fromPlatFont_(const plat::text::Font* font) { copyFrom_(font); }

rt::String Font::fontsDirectory_() {
    rt::String dir = fontsDirectoryOverride_.isNull() ? plat::system::System::get_fontsDirectory() : fontsDirectoryOverride_;
    // The view points into dir, which therefore has to stay alive and unchanged until the result
    // is built. All trailing slashes go: "/fonts//" becomes "/fonts", and "/" becomes an empty
    // string, to which appendFolderFonts adds its own slash again.
    std::string_view v = dir.view();
    while (!v.empty() && v.back() == '/') v.remove_suffix(1);
    // Null is passed on as null and not turned into an empty string, which would read as the root
    // folder once a slash is added.
    return dir.isNull() ? dir : rt::String(v);
}

namespace {

bool namesTrueType(std::string_view name) {
    std::string lower(name);
    // Only the ASCII letters are folded, 32 apart in upper and lower case, so the result does not
    // depend on the locale: "Arial.TTF" matches.
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return lower.find(".ttf") != std::string::npos;
}

void appendFolderFonts(rt::Array& list, const rt::String& folder) {
    // A null listing adds nothing, so a folder that cannot be listed leaves the fonts gathered so
    // far in place.
    auto names = plat::text::SystemFonts::listFolder(folder);
    if (!names) return;
    for (const rt::String& n : *names)
        if (namesTrueType(n.view()))
            list.push(rt::Dynamic(Font::fromFile(rt::String::concat({folder.view(), "/", n.view()}))));
}

rt::Ref<plat::app::Future> asDisplayFont(const rt::Ref<plat::app::Future>& platFuture) {
    // The platform loader yields a platform font, while callers expect this class, so the result
    // is copied into a new Font when the future completes. The three load functions share this
    // step.
    return platFuture->then([](rt::Dynamic v) {
        auto font = rt::make<Font>();
        font->fromPlatFont_(v.as<plat::text::Font>().get());
        return plat::app::Future::withValue(rt::Dynamic(font));
    });
}

[[noreturn]] void invalidCast() { rt::throwValue(rt::String("Invalid Cast")); }

}  // namespace

rt::Ref<rt::Array> Font::enumerateFonts(bool enumerateDeviceFonts) {
    registeredFonts();
    if (!enumerateDeviceFonts) return registeredFonts_;
    // The new list starts from a copy of the registered items, so adding device fonts does not
    // register them.
    auto list = rt::make<rt::Array>(registeredFonts_->items);
    appendFolderFonts(*list, fontsDirectory_());
    rt::String user = plat::text::SystemFonts::userFontsFolder();
    if (!user.isNull()) appendFolderFonts(*list, user);
    return list;
}

rt::Ref<Font> Font::fromBytes(const rt::Ref<plat::utils::Bytes>& bytes) {
    auto font = rt::make<Font>();
    font->fromBytes_(bytes);
    return font->src ? font : nullptr;
}

rt::Ref<Font> Font::fromFile(const rt::String& path) {
    if (path.isNull()) return nullptr;
    auto font = rt::make<Font>();
    font->fromFile_(path);
    return font->src ? font : nullptr;
}

rt::Ref<plat::app::Future> Font::loadFromBytes(const rt::Ref<plat::utils::Bytes>& bytes) {
    return asDisplayFont(plat::text::Font::loadFromBytes(bytes));
}

rt::Ref<plat::app::Future> Font::loadFromFile(const rt::String& path) {
    return asDisplayFont(plat::text::Font::loadFromFile(path));
}

rt::Ref<plat::app::Future> Font::loadFromName(const rt::String& name) {
    return asDisplayFont(plat::text::Font::loadFromName(name));
}

void Font::register_(const rt::Ref<Font>& font) {
    registeredFonts().push(rt::Dynamic(font));
    // The key is the name at this moment. Renaming the font later through set_fontName leaves the
    // entry under the old name.
    fontByName_[font->name] = font;
}

void Font::registerFont(const rt::Dynamic& font) {
    if (font.isNull()) return;
    // A class object is itself a runtime object, so it is recognised before the value is tried as
    // a font; otherwise it would end in the cast error.
    if (auto* cls = dynamic_cast<const rt::ClassInfo*>(font.asObject())) return registerFont(cls);
    auto f = font.as<Font>();
    if (!f) invalidCast();
    register_(f);
}

void Font::registerFont(const rt::ClassInfo* fontClass) {
    if (!fontClass) return;
    rt::Ref<rt::Object> instance = rt::Type::createInstance(fontClass);
    // A class that yields no instance is passed over silently, whereas an instance of the wrong
    // type throws below.
    if (!instance) return;
    auto f = rt::Ref<Font>(dynamic_cast<Font*>(instance.get()));
    if (!f) invalidCast();
    register_(f);
}

void Font::registerClass() {
    // The statics outlive a runtime reset, so the hook drops the fonts they hold and returns the
    // folder override to null, which means the system folder.
    rt::Registry::addResetHook([] {
        fontByName_.clear();
        registeredFonts_ = nullptr;
        fontsDirectoryOverride_ = {};
    });
    rt::ClassBuilder<Font, plat::text::Font>("kite.text.Font")
        .constructor<rt::String>()
        .field("fontStyle", &Font::fontStyle)
        .field("fontType", &Font::fontType)
        .field("__initialized", &Font::initialized_)
        .property("fontName", &Font::get_fontName, &Font::set_fontName, rt::accessors)
        .method("__initialize", &Font::initialize_)
        .method("__fromPlatFont", &Font::fromPlatFont_)
        .staticMethod("enumerateFonts", &Font::enumerateFonts)
        .staticMethod("fromBytes", &Font::fromBytes)
        .staticMethod("fromFile", &Font::fromFile)
        .staticMethod("loadFromBytes", &Font::loadFromBytes)
        .staticMethod("loadFromFile", &Font::loadFromFile)
        .staticMethod("loadFromName", &Font::loadFromName)
        .staticMethod("registerFont", static_cast<void (*)(const rt::Dynamic&)>(&Font::registerFont))
        .staticProperty("__registeredFonts", &Font::registeredFonts)
        .staticProperty("__fontByName", &fontByName_);
}

}  // namespace kite::text
