#include "plat/_internal/backend/native/System.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <thread>

#include "plat/_internal/backend/native/Error.h"
#include "plat/_internal/backend/native/PosixFile.h"
#include "plat/_internal/backend/native/SdlApplication.h"

extern char** environ;

namespace plat::_internal::backend::native {

namespace {

std::optional<std::string> env(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v) return std::nullopt;
    return std::string(v);
}

// The small text files read here (DMI labels, os-release, user-dirs.dirs) stay far below this.
constexpr std::size_t kTextFileLimit = 1 << 20;

// The file's text, through the one file reader, so that a FIFO or device in its place is refused.
std::optional<std::istringstream> textFile(const std::string& path) {
    auto bytes = plat_file_read_all(path, kTextFileLimit);
    if (!bytes) return std::nullopt;
    return std::istringstream(std::string(bytes->begin(), bytes->end()));
}

std::optional<std::string> firstLine(const char* path) {
    auto in = textFile(path);
    std::string line;
    if (!in || !std::getline(*in, line)) return std::nullopt;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (line.empty()) return std::nullopt;
    return line;
}

// A value of a shell-style KEY="value" file (os-release, user-dirs.dirs), quotes removed, "$HOME" expanded.
std::optional<std::string> keyValue(const std::string& path, const std::string& key) {
    auto in = textFile(path);
    if (!in) return std::nullopt;
    std::string line;
    while (std::getline(*in, line)) {
        if (line.rfind(key + "=", 0) != 0) continue;
        std::string v = line.substr(key.size() + 1);
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
        if (v.rfind("$HOME", 0) == 0) {
            auto home = env("HOME");
            if (!home) return std::nullopt;
            v = *home + v.substr(5);
        }
        return v;
    }
    return std::nullopt;
}

// The XDG user directory of that name, as xdg-user-dir answers it: the configured one, else the default.
std::optional<std::string> userDir(const char* name, const char* fallback) {
    auto home = env("HOME");
    auto config = env("XDG_CONFIG_HOME");
    std::string file = config ? *config + "/user-dirs.dirs" : home ? *home + "/.config/user-dirs.dirs" : "";
    if (!file.empty())
        if (auto v = keyValue(file, std::string("XDG_") + name + "_DIR")) return v;
    if (!home) return std::nullopt;
    return *home + fallback;
}

std::optional<std::string> sdlString(char* s) {
    if (!s) return std::nullopt;
    std::string r(s);
    SDL_free(s);
    return r;
}

std::vector<char*> argv(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> v;
    v.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) v.push_back(const_cast<char*>(a.c_str()));
    v.push_back(nullptr);
    return v;
}

void waitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
}

// The process showing the error box, while it does (0 otherwise).
std::atomic<pid_t> boxOwner{0};

// Runs in every child forked in this process. One forked while the error box is shown is the box's
// own process (SDL's X11 box runs in one; its Wayland box starts a program from one): it is made to end
// when the process that showed the box ends, however that ends, SIGKILL included.
void endWithBoxOwner() {
    pid_t owner = boxOwner.load(std::memory_order_relaxed);
    if (owner == 0) return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != owner) _exit(1);  // the owner ended before the line above took effect
}

DisplayModeInfo modeInfo(const SDL_DisplayMode& m) {
    return {m.w, m.h, m.refresh_rate, static_cast<int>(m.format)};
}

}  // namespace

std::optional<std::string> plat_system_get_directory(int kind, const std::string& company, const std::string& file) {
    switch (kind) {
        case 0: return sdlString(SDL_GetBasePath());
        case 1: return sdlString(SDL_GetPrefPath(company.c_str(), file.c_str()));
        case 2: return userDir("DESKTOP", "/Desktop");
        case 3: return userDir("DOCUMENTS", "");
        case 4: return std::string("/usr/share/fonts/");
        case 5: return env("HOME");
        default: return std::nullopt;
    }
}

std::optional<DisplayInfo> plat_system_get_display(int index) {
    if (!SDL_WasInit(SDL_INIT_VIDEO) || index < 0 || index >= SDL_GetNumVideoDisplays()) return std::nullopt;
    DisplayInfo info;
    const char* name = SDL_GetDisplayName(index);
    info.name = name ? name : "";
    SDL_Rect r{};
    if (SDL_GetDisplayBounds(index, &r) == 0) {
        info.x = r.x;
        info.y = r.y;
        info.width = r.w;
        info.height = r.h;
    }
    float ddpi = 0;
    if (SDL_GetDisplayDPI(index, &ddpi, nullptr, nullptr) == 0) info.dpi = ddpi;
    int modes = SDL_GetNumDisplayModes(index);
    for (int i = 0; i < modes; ++i) {
        SDL_DisplayMode m{};
        if (SDL_GetDisplayMode(index, i, &m) == 0) info.supportedModes.push_back(modeInfo(m));
    }
    SDL_DisplayMode current{};
    if (SDL_GetCurrentDisplayMode(index, &current) == 0) info.currentMode = modeInfo(current);
    return info;
}

int plat_system_get_num_displays() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return 0;
    int n = SDL_GetNumVideoDisplays();
    return n < 0 ? 0 : n;
}

bool plat_system_get_allow_screen_timeout() { return SDL_IsScreenSaverEnabled() == SDL_TRUE; }

bool plat_system_set_allow_screen_timeout(bool allow) {
    if (allow) SDL_EnableScreenSaver();
    else SDL_DisableScreenSaver();
    return SDL_IsScreenSaverEnabled() == SDL_TRUE;
}

std::optional<std::string> plat_system_get_device_model() { return firstLine("/sys/class/dmi/id/product_name"); }
std::optional<std::string> plat_system_get_device_vendor() { return firstLine("/sys/class/dmi/id/sys_vendor"); }

std::optional<std::string> plat_system_get_platform_label() {
    if (auto v = keyValue("/etc/os-release", "PRETTY_NAME")) return v;
    return keyValue("/usr/lib/os-release", "PRETTY_NAME");
}

std::optional<std::string> plat_system_get_platform_version() {
    utsname u{};
    if (uname(&u) != 0) return std::nullopt;
    return std::string(u.release);
}

bool plat_system_spawn_detached(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> v = argv(program, args);
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, v.data(), environ) != 0) return false;
    std::thread([pid] { waitFor(pid); }).detach();
    return true;
}

std::optional<std::string> plat_system_working_directory() {
    std::string dir(256, '\0');
    while (getcwd(dir.data(), dir.size()) == nullptr) {
        if (errno != ERANGE || dir.size() > (1u << 20)) return std::nullopt;
        dir.resize(dir.size() * 2);
    }
    dir.resize(std::strlen(dir.c_str()));
    return dir;
}

bool plat_system_path_exists(const std::string& path) {
    struct stat st {};
    return !path.empty() && path.find('\0') == std::string::npos && ::stat(path.c_str(), &st) == 0;
}

std::optional<std::string> plat_system_run_capture(const std::string& program, const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<char*> v = argv(program, args);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, v.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return std::nullopt;
    }
    std::string out;
    char buf[4096];
    for (;;) {
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    waitFor(pid);
    return out;
}

namespace {

// Shows the box in this process and returns once it is dismissed.
bool showBoxHere(const std::string& title, const std::string& text) {
    static std::once_flag registered;
    std::call_once(registered, [] { pthread_atfork(nullptr, nullptr, endWithBoxOwner); });
    // While the box is up, SIGTERM and SIGINT end the process as they do by default: the handlers the
    // video subsystem installs only queue a quit event, which nothing reads while the box waits.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    struct sigaction term {}, interrupt {};
    sigaction(SIGTERM, &byDefault, &term);
    sigaction(SIGINT, &byDefault, &interrupt);
    sigset_t ending, mask;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    pthread_sigmask(SIG_UNBLOCK, &ending, &mask);
    boxOwner.store(getpid(), std::memory_order_relaxed);
    bool shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0;
    boxOwner.store(0, std::memory_order_relaxed);
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    sigaction(SIGTERM, &term, nullptr);
    sigaction(SIGINT, &interrupt, nullptr);
    return shown;
}

// The box keeper: a process forked before the window library starts, which shows error boxes on request.
// The window library's box blocks its caller until dismissed and, once a window is open, works over the
// window's own display connection; from a process of its own, the box leaves the program's loop and
// window running. Requests and answers travel over one socket pair: a request is the title and the text,
// each a 4-byte length and its bytes; each box dismissed answers one byte.
struct Keeper {
    pid_t pid = 0;
    int socket = -1;  // the program's end
    int open = 0;     // boxes asked for and not yet dismissed
};
Keeper keeper;

bool readAll(int fd, void* data, size_t size) {
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        ssize_t n = read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool readText(int fd, std::string& text) {
    uint32_t size = 0;
    if (!readAll(fd, &size, sizeof size) || size > (1u << 20)) return false;
    text.resize(size);
    return readAll(fd, text.data(), size);
}

[[noreturn]] void keeperMain(int fd) {
    for (std::string title, text; readText(fd, title) && readText(fd, text);) {
        showBoxHere(title, text);
        char done = 1;
        while (send(fd, &done, 1, MSG_NOSIGNAL) < 0 && errno == EINTR) {}
    }
    _exit(0);  // the program closed its end, or ended
}

void forgetKeeper() {
    if (keeper.socket >= 0) close(keeper.socket);
    if (keeper.pid > 0) {
        kill(keeper.pid, SIGKILL);
        waitFor(keeper.pid);
    }
    keeper = Keeper{};
}

bool sendAll(const void* data, size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = send(keeper.socket, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool sendText(const std::string& text) {
    auto size = static_cast<uint32_t>(std::min<size_t>(text.size(), 1u << 20));
    return sendAll(&size, sizeof size) && sendAll(text.data(), size);
}

// SIGTERM and SIGINT with their default action while a box is waited for (see showBoxHere).
struct DefaultEndingSignals {
    DefaultEndingSignals() {
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        sigemptyset(&byDefault.sa_mask);
        sigaction(SIGTERM, &byDefault, &term);
        sigaction(SIGINT, &byDefault, &interrupt);
        sigset_t ending;
        sigemptyset(&ending);
        sigaddset(&ending, SIGTERM);
        sigaddset(&ending, SIGINT);
        pthread_sigmask(SIG_UNBLOCK, &ending, &mask);
    }
    ~DefaultEndingSignals() {
        pthread_sigmask(SIG_SETMASK, &mask, nullptr);
        sigaction(SIGTERM, &term, nullptr);
        sigaction(SIGINT, &interrupt, nullptr);
    }
    struct sigaction term {}, interrupt {};
    sigset_t mask;
};

}  // namespace

bool plat_system_start_error_boxes() {
    if (keeper.pid > 0) return true;
    // Forked once a window is open, the keeper would share the window's display connection.
    if (SDL_WasInit(SDL_INIT_VIDEO)) return false;
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return false;
    pid_t parent = getpid();
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        // Ends with the program, however the program ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(0);
        keeperMain(fds[1]);
    }
    close(fds[1]);
    keeper.pid = pid;
    keeper.socket = fds[0];
    return true;
}

bool plat_system_open_error_box(const std::string& title, const std::string& text) {
    if (!plat_system_start_error_boxes()) return false;
    if (!sendText(title) || !sendText(text)) {
        forgetKeeper();
        return false;
    }
    ++keeper.open;
    return true;
}

bool plat_system_error_box_showing() {
    while (keeper.open > 0) {
        char done[16];
        ssize_t n = recv(keeper.socket, done, sizeof done, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) {  // the keeper is gone, and its boxes with it
            forgetKeeper();
            break;
        }
        keeper.open = std::max(0, keeper.open - static_cast<int>(n));
    }
    return keeper.open > 0;
}

bool plat_system_show_error_box(const std::string& title, const std::string& text) {
    if (!plat_system_open_error_box(title, text)) return showBoxHere(title, text);
    DefaultEndingSignals signals;
    while (plat_system_error_box_showing()) {
        // The program's window stays live: its close button (or the window manager's close key) ends the wait.
        if (SDL_WasInit(SDL_INIT_VIDEO) && plat_application_poll_quit()) break;
        pollfd answer{keeper.socket, POLLIN, 0};
        poll(&answer, 1, 20);
    }
    return true;
}

}  // namespace plat::_internal::backend::native
