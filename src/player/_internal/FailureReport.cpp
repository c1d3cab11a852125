/*
 * Turns the registry's recorded load failures into text for the user and delivers it to standard
 * error and, on a desktop, to a box. The text is written and flushed before the box is tried, so
 * it is out even while a waiting box is open.
 */
#include "player/_internal/FailureReport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "plat/system/System.h"
#include "plat/utils/Assets.h"

namespace player::_internal {

std::string loadFailureDetails(std::string_view library) {
    std::string details;
    bool missing = false;
    const auto& failures = plat::utils::Assets::loadFailures_();
    for (size_t i = 0; i < failures.size(); ++i) {
        const plat::utils::Assets::LoadFailure& f = failures[i];
        if (!library.empty()) {
            // A library's last failure only: the one that ended its load.
            bool later = false;
            // With failures a, b, a and library "a", the first is skipped because index 2 repeats
            // the name, and only the third is kept.
            for (size_t j = i + 1; j < failures.size(); ++j) later = later || failures[j].name.view() == library;
            if (f.name.view() != library || later) continue;
        }
        details += (details.empty() ? "" : "\n") + f.reason.str();
        // Only failures that passed the filter above reach this test, so a missing file of another
        // library adds no folder hint.
        if (!plat::system::System::pathExists_(f.path)) missing = true;
    }
    if (missing) {
        rt::String folder = plat::system::System::workingDirectory_();
        details += "\nThe player reads lib/, manifest/ and data/ from the folder it is started in";
        details += folder.isNull() ? std::string(".") : ", here " + folder.str() + ".";
    }
    return details;
}

bool showsErrorBox() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return false;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable set to an empty string counts as no display.
    return (x && *x) || (wayland && *wayland);
}

void tellListener(const std::string& text, bool wait) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    if (!showsErrorBox()) return;
    if (wait) plat::system::System::showErrorBox_("Error", text);
    else plat::system::System::openErrorBox_("Error", text);
}

}  // namespace player::_internal
