#include "player/entry/Entry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "animation/Classes.h"
#include "kite/Classes.h"
#include "plat/Classes.h"
#include "plat/system/System.h"
#include "plat/utils/Log.h"
#include "player/Classes.h"
#include "player/entry/ApplicationMain.h"
#include "runtime/Thrown.h"

namespace player::entry {

namespace {

// The text of whatever the handler caught: a thrown value's string form ("null" for null), a standard
// exception's message, else "Unknown error".
std::string caughtText() {
    try {
        throw;
    } catch (const rt::Thrown& t) {
        return t.value().toString().str();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

}  // namespace

void registerAll() {
    plat::registerClasses();
    kite::registerClasses();
    animation::registerClasses();
    player::registerClasses();
}

bool showsErrorBox() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return false;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

void reportFatal(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    if (showsErrorBox()) plat::system::System::showErrorBox_("Error", text);
}

void run(int argc, char** argv) {
    plat::system::System::setArguments_(argc, argv);
    try {
        plat::utils::Log::init(argc, argv);
        registerAll();
        ApplicationMain::main();
    } catch (...) {
        reportFatal(caughtText());
        plat::system::System::end_(255);
    }
    plat::system::System::end_(0);
}

}  // namespace player::entry
