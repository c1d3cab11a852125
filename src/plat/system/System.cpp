/*
 * Answers questions about the process and the machine, largely by asking the native backend and
 * keeping the answers in file-level statics. Directory and label getters read through gCaches,
 * while display and screen-timeout calls reach the backend each time. The clock counts from kStart
 * unless it is pinned: clockMs_ gives the raw reading, getTimer64_ truncates it and getTimer
 * narrows that to 32 bits. exit lets the application's listeners cancel before end_ stops the
 * process. reset_ clears the pin, arguments, entry points and caches, and registerClass hooks it
 * to the registry reset.
 */
#include "plat/system/System.h"

#include "plat/utils/Log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <unordered_map>

#include "plat/_internal/backend/native/Error.h"
#include "plat/_internal/backend/native/System.h"
#include "plat/app/Application.h"
#include "plat/system/Display.h"
#include "runtime/Anon.h"
#include "runtime/Array.h"
#include "runtime/Number.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"

namespace plat::system {

namespace native = plat::_internal::backend::native;

namespace {

// The clock starts when the process does (static initialisation), so its readings stay small.
const std::chrono::steady_clock::time_point kStart = std::chrono::steady_clock::now();
// Both are atomic so that one thread may pin the clock while another reads it.
std::atomic<bool> gPinned{false};
std::atomic<double> gPinnedMs{0};

std::vector<rt::String> gArguments;
std::optional<std::unordered_map<rt::String, rt::Dynamic>> gEntryPoints;

// A null string field means "no answer yet", so it cannot record that the answer was null. The
// directories map can, because a key with a null value is still found; endianness uses an empty
// optional for the same purpose.
struct Caches {
    std::map<int32_t, rt::String> directories;  // null answers included
    rt::String applicationDirectory, applicationStorageDirectory, desktopDirectory, documentsDirectory,
        fontsDirectory, userDirectory;
    rt::String deviceModel, deviceVendor, platformLabel, platformName, platformVersion;
    std::optional<int32_t> endianness;
};
Caches gCaches;

// A missing native answer becomes a null string, which the caches treat as still to be read.
rt::String text(const std::optional<std::string>& s) { return s ? rt::String(*s) : rt::String(); }

// There are two cache levels: while the named field is null the call goes on to getDirectory_,
// whose map then answers, even with null, without asking the backend again.
rt::String cachedDirectory(rt::String& cache, int32_t kind) {
    if (cache.isNull()) cache = System::getDirectory_(kind);
    return cache;
}

// The reader is called only while the cache is null, so a label the backend cannot give is asked
// for again on the next call, unlike a directory.
rt::String cachedLabel(rt::String& cache, std::optional<std::string> (*read)(), bool trim = false) {
    if (cache.isNull()) {
        std::optional<std::string> s = read();
        if (s && trim) {
            // An all-blank label finds no first character and becomes an empty string; that case
            // is split off because substr from npos would throw. Otherwise " ab c \n" gives a = 1
            // and b = 4, and the 4 characters "ab c" remain.
            size_t a = s->find_first_not_of(" \t\r\n\f\v");
            size_t b = s->find_last_not_of(" \t\r\n\f\v");
            *s = a == std::string::npos ? std::string() : s->substr(a, b - a + 1);
        }
        cache = text(s);
    }
    return cache;
}

}  // namespace

// The enumeration is looked up under the name that registerClass registers, so that must have run
// before.
rt::EnumValue Endian::value(int32_t index) {
    return rt::EnumValue{rt::Registry::findEnum("plat.system.Endian"), index};
}

// --- clock -----------------------------------------------------------------------------------------

double System::clockMs_() {
    // The acquire load pairs with the release store in pinClock_: a thread that sees the flag set
    // also sees the reading stored before it.
    if (gPinned.load(std::memory_order_acquire)) return gPinnedMs.load(std::memory_order_relaxed);
    auto d = std::chrono::steady_clock::now() - kStart;
    return std::chrono::duration<double, std::milli>(d).count();
}

int64_t System::getTimer64_() {
    double ms = clockMs_();
    // Finite and far inside 64 bits on this clock; the guards keep a pinned extreme defined.
    if (!(ms == ms)) return 0;
    // Casting a double outside the 64-bit range is undefined. 2^63 is about 9.22e18, so the cut at
    // 9.0e18 leaves only values that fit, and NaN, the one value unequal to itself, has already
    // returned 0. A reading of 1234.9 gives 1234.
    if (ms >= 9.0e18) return INT64_MAX;
    if (ms <= -9.0e18) return INT64_MIN;
    return static_cast<int64_t>(ms);
}

// After 2^31 ms, about 24.9 days, the result turns negative: 2147483648 reads as -2147483648. Code
// that measures long spans needs getTimer64_.
int32_t System::getTimer() { return rt::num::wrapToInt32(static_cast<double>(getTimer64_())); }

void System::pinClock_(double ms) {
    // The reading goes in before the flag; in the other order a reader could see the clock pinned
    // and still get the previous reading.
    gPinnedMs.store(ms, std::memory_order_relaxed);
    gPinned.store(true, std::memory_order_release);
}

// The real clock is measured from kStart, so after unpinning it shows the full time since the
// start and does not continue from the pinned reading.
void System::unpinClock_() { gPinned.store(false, std::memory_order_release); }

// --- process ---------------------------------------------------------------------------------------

void System::end_(int32_t code) {
    // std::_Exit runs no atexit handlers and need not flush the streams, so output still in the
    // buffers could be lost without these calls.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

void System::exit(int32_t code) {
    // The local reference keeps the application alive while its listeners run, even if one of them
    // replaces current. With no application there is nobody to cancel, and the process ends
    // directly.
    if (rt::Ref<app::Application> a = app::Application::current) {
        a->onExit->dispatch(code);
        // The flag is read after the dispatch, since the listeners set it while they run.
        if (a->onExit->canceled) return;
    }
    end_(code);
}

void System::setArguments_(std::vector<rt::String> args) { gArguments = std::move(args); }

void System::setArguments_(int argc, const char* const* argv) {
    std::vector<rt::String> args;
    // argv[0] is skipped: argc 3 stores two strings, and argc 0 or 1 leaves an empty list.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    setArguments_(std::move(args));
}

const std::vector<rt::String>& System::arguments_() { return gArguments; }

void System::registerEntryPoint_(const rt::String& projectName, const rt::Dynamic& entryPoint) {
    // The table is created by the first registration and removed as a whole by reset_.
    if (!gEntryPoints) gEntryPoints.emplace();
    (*gEntryPoints)[projectName] = entryPoint;
}

rt::Dynamic System::entryPoint_(const rt::String& projectName) {
    // No table and an unknown name both give null, so a caller cannot tell them from an entry
    // point stored as null.
    if (!gEntryPoints) return rt::Dynamic();
    auto it = gEntryPoints->find(projectName);
    return it == gEntryPoints->end() ? rt::Dynamic() : it->second;
}

// Only the exact text "true" counts; "1" or "yes" give false.
bool System::parseBool_(const rt::String& text) { return text == "true"; }

void System::copyMissingFields_(const rt::Dynamic& target, const rt::Dynamic& source) {
    if (target.isNull() || source.isNull()) return;
    for (const rt::String& name : rt::Reflect::fields(source)) {
        // The test is for the field's presence, not its value, so whatever the target already
        // holds under that name wins over the source.
        if (rt::Reflect::hasField(target, name.view())) continue;
        rt::Reflect::setField(target, name, rt::Reflect::field(source, name.view()));
    }
}

rt::String System::nativeError_() { return rt::String(native::plat_get_error()); }

void System::clearNativeError_() { native::plat_clear_error(); }

rt::String System::workingDirectory_() {
    std::optional<std::string> dir = native::plat_system_working_directory();
    return dir ? rt::String(*dir) : rt::String();
}

// A null path gives false without reaching the native call.
bool System::pathExists_(const rt::String& path) { return !path.isNull() && native::plat_system_path_exists(path.str()); }

bool System::showErrorBox_(const rt::String& title, const rt::String& text) {
    return native::plat_system_show_error_box(title.str(), text.str());
}

bool System::startErrorBoxes_() { return native::plat_system_start_error_boxes(); }

bool System::openErrorBox_(const rt::String& title, const rt::String& text) {
    return native::plat_system_open_error_box(title.str(), text.str());
}

bool System::errorBoxShowing_() { return native::plat_system_error_box_showing(); }

rt::String System::runProcess_(const rt::String& command, const std::vector<rt::String>& args) {
    // Null stands for failure here and below, while a program that ran but whose first line is
    // blank gives "", so callers can tell the two apart.
    if (command.empty()) return rt::String();
    std::vector<std::string> a;
    for (const rt::String& s : args) a.push_back(s.str());
    std::optional<std::string> out = native::plat_system_run_capture(command.str(), a);
    if (!out) return rt::String();
    // Without a newline, find gives npos and substr takes the whole output. For "  abc \r\nxyz"
    // the line is "  abc \r", which the trim below cuts to "abc".
    std::string line = out->substr(0, out->find('\n'));
    size_t b = line.find_first_not_of(" \t\r\f\v");
    size_t e = line.find_last_not_of(" \t\r\f\v");
    return b == std::string::npos ? rt::String("") : rt::String(line.substr(b, e - b + 1));
}

// --- directories -----------------------------------------------------------------------------------

rt::String System::getDirectory_(int32_t kind) {
    // A stored null counts as an answer too, so each kind asks the backend once until reset_.
    auto it = gCaches.directories.find(kind);
    if (it != gCaches.directories.end()) return it->second;
    std::string company, file;
    // Only kind 1, the application storage directory, depends on the company and file names. They
    // come from the current application's meta, with the two defaults standing in for absent
    // entries. As the result is cached, meta must be filled before the first request; later
    // changes have no effect until reset_.
    if (kind == 1) {
        company = "MyCompany";
        file = "MyApplication";
        if (app::Application* a = app::Application::current.get()) {
            auto c = a->meta.find(rt::String("company"));
            if (c != a->meta.end()) company = c->second.str();
            auto f = a->meta.find(rt::String("file"));
            if (f != a->meta.end()) file = f->second.str();
        }
    }
    std::optional<std::string> path = native::plat_system_get_directory(kind, company, file);
    // A slash is added only where it is missing, so that callers can append a file name directly:
    // "/usr/share" becomes "/usr/share/", and "/" stays as it is.
    if (path && !path->empty() && path->back() != '/') path->push_back('/');
    rt::String result = text(path);
    gCaches.directories[kind] = result;
    return result;
}

// The numbers 0 to 5 are the kinds getDirectory_ hands to the backend, so they must agree with its
// numbering.
rt::String System::get_applicationDirectory() { return cachedDirectory(gCaches.applicationDirectory, 0); }
rt::String System::get_applicationStorageDirectory() { return cachedDirectory(gCaches.applicationStorageDirectory, 1); }
rt::String System::get_desktopDirectory() { return cachedDirectory(gCaches.desktopDirectory, 2); }
rt::String System::get_documentsDirectory() { return cachedDirectory(gCaches.documentsDirectory, 3); }
rt::String System::get_fontsDirectory() { return cachedDirectory(gCaches.fontsDirectory, 4); }
rt::String System::get_userDirectory() { return cachedDirectory(gCaches.userDirectory, 5); }

// --- displays and labels ---------------------------------------------------------------------------

rt::Ref<Display> System::getDisplay(int32_t index) {
    // Each call builds new objects, so modes from two calls are never the same object, even for
    // one index; compare by identity only within one Display. An index the backend has no display
    // for gives null.
    std::optional<native::DisplayInfo> info = native::plat_system_get_display(index);
    if (!info) return nullptr;
    rt::Ref<Display> d = rt::make<Display>();
    d->id = index;
    d->name = rt::String(info->name);
    d->bounds = DisplayBounds{info->x, info->y, info->width, info->height};
    d->dpi = info->dpi;
    auto mode = [](const native::DisplayModeInfo& m) {
        return rt::make<DisplayMode>(m.width, m.height, m.refreshRate, m.pixelFormat);
    };
    for (const native::DisplayModeInfo& m : info->supportedModes) d->supportedModes.push_back(mode(m));
    // This separate object remains the current mode when no listed mode matches in all four
    // values.
    d->currentMode = mode(info->currentMode);
    // The current mode is the very listed object when one matches, so callers may compare by identity.
    for (const rt::Ref<DisplayMode>& m : d->supportedModes) {
        const DisplayMode& c = *d->currentMode;
        if (m->pixelFormat == c.pixelFormat && m->height == c.height && m->width == c.width &&
            m->refreshRate == c.refreshRate) {
            // The first match is taken, so duplicates later in the list do not matter.
            d->currentMode = m;
            break;
        }
    }
    return d;
}

rt::Dynamic System::load(const rt::String&, const rt::String&, int32_t, bool) { return rt::Dynamic(); }

// These three are not cached, so they follow displays being added or the setting changing while
// the program runs.
int32_t System::get_numDisplays() { return native::plat_system_get_num_displays(); }
bool System::get_allowScreenTimeout() { return native::plat_system_get_allow_screen_timeout(); }
bool System::set_allowScreenTimeout(bool value) { return native::plat_system_set_allow_screen_timeout(value); }

rt::String System::get_deviceModel() { return cachedLabel(gCaches.deviceModel, native::plat_system_get_device_model); }
rt::String System::get_deviceVendor() { return cachedLabel(gCaches.deviceVendor, native::plat_system_get_device_vendor); }
rt::String System::get_platformLabel() {
    return cachedLabel(gCaches.platformLabel, native::plat_system_get_platform_label, true);
}
rt::String System::get_platformVersion() {
    return cachedLabel(gCaches.platformVersion, native::plat_system_get_platform_version);
}
rt::String System::get_platformName() {
    if (gCaches.platformName.isNull()) gCaches.platformName = "Linux";
    return gCaches.platformName;
}

rt::EnumValue System::get_endianness() {
    if (!gCaches.endianness) {
        // Two bytes read back as one 16-bit value in the machine's own order.
        const unsigned char bytes[2] = {0xAA, 0xBB};
        uint16_t v = 0;
        // memcpy reads the two bytes as one number without breaking aliasing or alignment rules. A
        // little-endian machine takes the first byte as the low one and gets 0xBBAA; a big-endian
        // one gets 0xAABB.
        std::memcpy(&v, bytes, 2);
        gCaches.endianness = v == 0xAABB ? Endian::BIG : Endian::LITTLE;
    }
    return Endian::value(*gCaches.endianness);
}

// --- shell -----------------------------------------------------------------------------------------

void System::openURL(const rt::String& url, const rt::String&) {
    if (url.isNull()) return;
    openFile(url);
}

// The opener gets the path as its one argument, with no shell between, so no character of the path can
// end the command or start another. An opener that cannot start is worth a warning; whether it could open
// the target is not reported.
void System::openFile(const rt::String& path) {
    if (path.isNull()) return;
    if (!native::plat_system_spawn_detached("xdg-open", {path.str()})) {
        utils::Log::warn(rt::String::concat({"Could not start xdg-open for ", path.view()}));
    }
}

// Each getter reads its value afresh after this. kStart is left alone, so the real clock runs on
// and does not return to 0.
void System::reset_() {
    unpinClock_();
    gArguments.clear();
    gEntryPoints.reset();
    gCaches = Caches();
}

}  // namespace plat::system

// --- reflection ------------------------------------------------------------------------------------

#include "runtime/ClassBuilder.h"
#include "runtime/ClassBuilder.h"

namespace plat::system {

void System::registerClass() {
    rt::Registry::addResetHook([] { reset_(); });
    // The position in this list is the enumeration index, so the order must match Endian::LITTLE =
    // 0 and Endian::BIG = 1.
    rt::registerEnum("plat.system.Endian", {"LITTLE_ENDIAN", "BIG_ENDIAN"});
    rt::ClassBuilder<System> b("plat.system.System");
    b.staticMethod("getTimer", &System::getTimer);
    b.staticMethod("exit", &System::exit);
    // Names with two leading underscores here belong to the C++ methods with a trailing one; code
    // that looks them up by name depends on this exact spelling.
    b.staticMethod("__getDirectory", &System::getDirectory_);
    b.staticMethod("__parseBool", &System::parseBool_);
    b.staticMethod("__parseArguments", &System::parseArguments_);
    b.staticMethod("__copyMissingFields", &System::copyMissingFields_);
    b.staticMethod("__registerEntryPoint", &System::registerEntryPoint_);
    b.staticMethod("get_applicationDirectory", &System::get_applicationDirectory);
    b.staticMethod("get_applicationStorageDirectory", &System::get_applicationStorageDirectory);
    b.staticMethod("get_desktopDirectory", &System::get_desktopDirectory);
    b.staticMethod("get_documentsDirectory", &System::get_documentsDirectory);
    b.staticMethod("get_fontsDirectory", &System::get_fontsDirectory);
    b.staticMethod("get_userDirectory", &System::get_userDirectory);
    b.staticMethod("getDisplay", &System::getDisplay);
    b.staticMethod("get_numDisplays", &System::get_numDisplays);
    b.staticMethod("get_allowScreenTimeout", &System::get_allowScreenTimeout);
    b.staticMethod("set_allowScreenTimeout", &System::set_allowScreenTimeout);
    b.staticMethod("get_deviceModel", &System::get_deviceModel);
    b.staticMethod("get_deviceVendor", &System::get_deviceVendor);
    b.staticMethod("get_platformLabel", &System::get_platformLabel);
    b.staticMethod("get_platformName", &System::get_platformName);
    b.staticMethod("get_platformVersion", &System::get_platformVersion);
    b.staticMethod("get_endianness", &System::get_endianness);
    b.staticMethod("openURL", &System::openURL);
    b.staticMethod("openFile", &System::openFile);
    // `load` and `__runProcess` stay off the table: a name read from data must not load native code or
    // start a program.
}

}  // namespace plat::system
