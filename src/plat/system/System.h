#pragma once
// The system services: the millisecond clock, the process exit, the standard directories, displays,
// device and platform labels, the screen-timeout switch, opening a URL, the byte order, the entry-point
// table and the command-line overrides of the window attributes. All static, all on the main thread.
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/Dynamic.h"

namespace rt {
class Function;
class Array;
}  // namespace rt

namespace plat::system {

class Display;

// The byte order of the machine, registered as the enumeration "plat.system.Endian".
struct Endian {
    static constexpr int32_t LITTLE = 0;  // "LITTLE_ENDIAN"
    static constexpr int32_t BIG = 1;     // "BIG_ENDIAN"
    static rt::EnumValue value(int32_t index);
};

class System {
public:
    // --- clock ---------------------------------------------------------------------------------------
    // The process clock: milliseconds from 0 at process start, 64 bits wide so it never wraps. Timers,
    // the pause shift, waits and stamps use it; getTimer is its 32-bit view.
    static int64_t getTimer64_();
    // The clock's raw reading in milliseconds (fractional when pinned).
    static double clockMs_();
    // The clock as a 32-bit int: truncated, then wrapped modulo 2^32.
    static int32_t getTimer();
    // Pins the clock to a reading (tests drive time with it); unpinClock_ returns to the real clock.
    static void pinClock_(double ms);
    static void unpinClock_();

    // --- process ----------------------------------------------------------------------------------
    // Dispatches the current application's onExit with the code; unless a listener cancelled it, ends
    // the process with that status.
    static void exit(int32_t code);
    // Flushes stdout and stderr and ends the process at once: no static destructor or worker can stall it.
    [[noreturn]] static void end_(int32_t code);

    // The process arguments without the program name, as the command line gave them.
    static void setArguments_(std::vector<rt::String> args);
    static void setArguments_(int argc, const char* const* argv);
    static const std::vector<rt::String>& arguments_();

    // Stores an entry point under a project name; a second registration replaces the first.
    static void registerEntryPoint_(const rt::String& projectName, const rt::Dynamic& entryPoint);
    static rt::Dynamic entryPoint_(const rt::String& projectName);

    // Applies the key=value arguments to a window attributes record (see System.cpp).
    static void parseArguments_(const rt::Dynamic& attributes);
    static bool parseBool_(const rt::String& text);
    // One line for each argument the parser and the log do not read: an unknown option, a window option
    // without "=", a value its option does not take. Each names the option and what it takes.
    static std::vector<rt::String> argumentWarnings_();
    // The window options, two lines each: the option with what it takes, then what it sets.
    static std::string argumentHelp_();
    // Copies every field of source that target lacks into target, by name.
    static void copyMissingFields_(const rt::Dynamic& target, const rt::Dynamic& source);
    // Loading native functions by name is not offered: always null.
    static rt::Dynamic load(const rt::String& library, const rt::String& method, int32_t argCount = 0, bool lazy = false);
    // Runs a program (no shell) and returns the first line of its output, trimmed; null on any failure.
    static rt::String runProcess_(const rt::String& command, const std::vector<rt::String>& args);
    // The reason the last native call of this thread failed ("" when none), for logs and fatal messages.
    static rt::String nativeError_();
    // Forgets that reason, so that the next failure's is the one read.
    static void clearNativeError_();
    // The working directory, which relative paths are read from (null when it cannot be told), and
    // whether a path names anything there.
    static rt::String workingDirectory_();
    static bool pathExists_(const rt::String& path);
    // Error boxes with no owner window, shown by a process of their own so that the window stays live.
    // startErrorBoxes_ makes that process ready; it must run before the first window opens (false when
    // it cannot). showErrorBox_ waits until the box is dismissed or the user closes the window or quits;
    // false when no box can be shown. openErrorBox_ shows one without waiting (false when it cannot);
    // errorBoxShowing_ tells whether one is still up.
    static bool startErrorBoxes_();
    static bool showErrorBox_(const rt::String& title, const rt::String& text);
    static bool openErrorBox_(const rt::String& title, const rt::String& text);
    static bool errorBoxShowing_();

    // --- directories (each ends in "/", null when unknown; cached for good after the first answer) ---
    static rt::String get_applicationDirectory();
    static rt::String get_applicationStorageDirectory();
    static rt::String get_desktopDirectory();
    static rt::String get_documentsDirectory();
    static rt::String get_fontsDirectory();
    static rt::String get_userDirectory();
    static rt::String getDirectory_(int32_t kind);

    // --- displays and labels -------------------------------------------------------------------
    static rt::Ref<Display> getDisplay(int32_t index);
    static int32_t get_numDisplays();
    static bool get_allowScreenTimeout();
    static bool set_allowScreenTimeout(bool value);
    static rt::String get_deviceModel();
    static rt::String get_deviceVendor();
    static rt::String get_platformLabel();
    static rt::String get_platformName();
    static rt::String get_platformVersion();
    static rt::EnumValue get_endianness();

    // --- shell -----------------------------------------------------------------------------------
    static void openURL(const rt::String& url, const rt::String& target = rt::String());
    static void openFile(const rt::String& path);

    // Forgets every cache and table (the reset point of this class's statics).
    static void reset_();
    static void registerClass();
};

}  // namespace plat::system
