#pragma once
// The operating-system side of the system services: directories, displays, the screen saver, device and
// platform labels, and starting programs without a shell.
#include <optional>
#include <string>
#include <vector>

namespace plat::_internal::backend::native {

// Directory kinds: 0 the program's directory, 1 the per-user storage of (company, file), 2 the desktop,
// 3 the documents, 4 the system fonts, 5 the home directory. Empty when unknown.
std::optional<std::string> plat_system_get_directory(int kind, const std::string& company, const std::string& file);

struct DisplayModeInfo {
    int width = 0, height = 0, refreshRate = 0, pixelFormat = 0;
};
struct DisplayInfo {
    std::string name;
    double x = 0, y = 0, width = 0, height = 0;
    double dpi = 0;
    std::vector<DisplayModeInfo> supportedModes;
    DisplayModeInfo currentMode;
};
// Empty when the video subsystem is down or there is no display of that index.
std::optional<DisplayInfo> plat_system_get_display(int index);
int plat_system_get_num_displays();
bool plat_system_get_allow_screen_timeout();
bool plat_system_set_allow_screen_timeout(bool allow);

// DMI model and vendor, the os-release PRETTY_NAME, the kernel release; empty when unreadable.
std::optional<std::string> plat_system_get_device_model();
std::optional<std::string> plat_system_get_device_vendor();
std::optional<std::string> plat_system_get_platform_label();
std::optional<std::string> plat_system_get_platform_version();

// The working directory, which relative paths are read from; empty when it cannot be told.
std::optional<std::string> plat_system_working_directory();
// Whether `path` names anything (its links followed); false for an empty path or one holding a NUL.
bool plat_system_path_exists(const std::string& path);

// Starts `program` (looked up on PATH) with `args` and no shell; the child is reaped on a detached
// thread. False when it could not start.
bool plat_system_spawn_detached(const std::string& program, const std::vector<std::string>& args);
// Runs `program` with `args`, no shell, and returns its whole standard output; empty when it could not start.
std::optional<std::string> plat_system_run_capture(const std::string& program, const std::vector<std::string>& args);

// Error boxes with an OK button and no owner window, shown by a process of their own (the keeper) so
// that the program's window and loop stay live while one is up. Any process the boxes run in ends with
// this one.
//
// Forks the keeper unless it runs already. False when it cannot, and when the video subsystem is up: a
// fork then would share the window's display connection. The program calls it before it opens a window;
// the first box calls it too.
bool plat_system_start_error_boxes();
// Asks the keeper for a box and returns at once; false when there is no keeper.
bool plat_system_open_error_box(const std::string& title, const std::string& text);
// Whether a box asked for is still up.
bool plat_system_error_box_showing();
// A box, waited for: returns once it is dismissed, or once the user asks to quit or to close the
// program's window. Without a keeper the box is shown in this process (the window then waits with it).
// While it is up, SIGTERM and SIGINT end the process (their default action). False when no box could
// be shown.
bool plat_system_show_error_box(const std::string& title, const std::string& text);

}  // namespace plat::_internal::backend::native
