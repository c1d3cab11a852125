#include "player/entry/Entry.h"

#include <cstdio>
#include <exception>

#include "animation/Classes.h"
#include "kite/Classes.h"
#include "plat/Classes.h"
#include "plat/system/System.h"
#include "plat/utils/Log.h"
#include "player/Classes.h"
#include "player/_internal/FailureReport.h"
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

// The window stays live while the box is up: closing it ends the process as dismissing the box does.
void reportFatal(const std::string& text) { _internal::tellListener(text, true); }

std::string helpText() {
    return "Usage: vorpelline [OPTION]...\n"
           "Plays the piece. It reads lib/, manifest/ and data/ from the folder it is started in.\n"
           "Window options take their value after \"=\"; one the player does not read is warned about.\n\n"
           "  --help\n      print this list and exit\n"
           "  -v, -verbose\n      log every step, not only information, warnings and errors\n" +
           plat::system::System::argumentHelp_();
}

void run(int argc, char** argv) {
    plat::system::System::setArguments_(argc, argv);
    for (const rt::String& arg : plat::system::System::arguments_())
        if (arg == "--help") {
            std::fputs(helpText().c_str(), stdout);
            plat::system::System::end_(0);
        }
    // Boxes come from a process forked now, before any window: a box then leaves the window live.
    if (_internal::showsErrorBox()) plat::system::System::startErrorBoxes_();
    try {
        plat::utils::Log::init(argc, argv);
        registerAll();
        ApplicationMain::main();
    } catch (...) {
        // A library that could not be read is named with its file, after the error that ended start-up.
        std::string details = _internal::loadFailureDetails();
        reportFatal(details.empty() ? caughtText() : caughtText() + "\n\n" + details);
        plat::system::System::end_(255);
    }
    plat::system::System::end_(0);
}

}  // namespace player::entry
