// The fatal report under a real X server: the text reaches standard error before the box shows; while the
// box is up SIGTERM, SIGINT and SIGKILL end the process, the box's own processes with it, and the
// program's window stays live.
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "plat/system/System.h"
#include "player/entry/Entry.h"

namespace player {
namespace {

using namespace std::chrono_literals;

// A virtual X server for the length of a test; `name` is empty when none could start.
struct VirtualDisplay {
    VirtualDisplay() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "320x240x24", nullptr);
            _exit(127);
        }
        close(fds[1]);
        // The server writes its display number once it accepts connections; nothing when it fails.
        char c;
        std::string number;
        while (pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) name = ":" + number;
    }
    ~VirtualDisplay() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    pid_t pid = -1;
    std::string name;
};

// The parent process id of a process, or 0 when it is gone or a zombie.
pid_t liveParentOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 4 >= stat.size() || stat[close + 2] == 'Z') return 0;
    return static_cast<pid_t>(std::atol(stat.c_str() + close + 4));
}

std::vector<pid_t> childrenOf(pid_t parent) {
    std::vector<pid_t> out;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        pid_t pid = static_cast<pid_t>(std::atol(name.c_str()));
        if (liveParentOf(pid) == parent) out.push_back(pid);
    }
    return out;
}

// Waits (a bound, not a measure: the condition is met at once when all is well) until `done` holds.
template <class F>
bool within(std::chrono::seconds bound, F done) {
    for (auto end = std::chrono::steady_clock::now() + bound; std::chrono::steady_clock::now() < end;) {
        if (done()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return done();
}

TEST(FatalBoxTest, TheBoxEndsWithTheProcess) {
    VirtualDisplay display;
    if (display.name.empty()) GTEST_SKIP() << "no virtual X server (Xvfb) here";
    for (int signal : {SIGTERM, SIGINT, SIGKILL}) {
        SCOPED_TRACE(strsignal(signal));
        int err[2];
        ASSERT_EQ(pipe(err), 0);
        std::fflush(stderr);
        pid_t child = fork();
        if (child == 0) {
            alarm(120);  // never outlives the test for long, whatever goes wrong
            close(err[0]);
            dup2(err[1], STDERR_FILENO);
            setenv("DISPLAY", display.name.c_str(), 1);
            unsetenv("SDL_VIDEODRIVER");
            unsetenv("WAYLAND_DISPLAY");
            // The event subsystem installs SDL's SIGTERM and SIGINT handlers, as the player's start-up does.
            SDL_Init(SDL_INIT_EVENTS);
            entry::reportFatal("boom: the piece stopped");
            _exit(0);  // the box closed, or could not show
        }
        close(err[1]);
        std::string text;
        char buf[256];
        while (text.find('\n') == std::string::npos) {
            ssize_t n = read(err[0], buf, sizeof buf);
            if (n <= 0) break;
            text.append(buf, static_cast<size_t>(n));
        }
        close(err[0]);
        EXPECT_EQ(text, "boom: the piece stopped\n");
        // The box's processes: the one that shows boxes, and the child of its own that SDL's X11 box runs in.
        std::vector<pid_t> box;
        EXPECT_TRUE(within(30s, [&] {
            box = childrenOf(child);
            if (box.empty()) return false;
            std::vector<pid_t> inner = childrenOf(box.front());
            box.insert(box.end(), inner.begin(), inner.end());
            return !inner.empty();
        })) << "no box process";
        kill(child, signal);
        int status = 0;
        bool ended = within(10s, [&] { return waitpid(child, &status, WNOHANG) == child; });
        EXPECT_TRUE(ended) << "the process outlived the signal";
        if (!ended) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        }
        for (pid_t p : box) {
            bool gone = within(10s, [&] { return liveParentOf(p) == 0; });
            EXPECT_TRUE(gone) << "the box's process " << p << " outlived the process";
            if (!gone) kill(p, SIGKILL);
        }
    }
}

// The box comes from a process of its own, made before the window opens, so the window stays live while
// the box is up: closing the window ends the wait as dismissing the box does, and the processes the box
// ran in end with the program.
TEST(FatalBoxTest, TheWindowStaysLiveWhileTheBoxIsUp) {
    VirtualDisplay display;
    if (display.name.empty()) GTEST_SKIP() << "no virtual X server (Xvfb) here";
    for (bool closeTheWindow : {true, false}) {
        SCOPED_TRACE(closeTheWindow ? "the window closed" : "the box dismissed");
        std::fflush(stderr);
        pid_t child = fork();
        if (child == 0) {
            alarm(120);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, STDERR_FILENO);
            setenv("DISPLAY", display.name.c_str(), 1);
            unsetenv("SDL_VIDEODRIVER");
            unsetenv("WAYLAND_DISPLAY");
            if (!plat::system::System::startErrorBoxes_()) _exit(3);
            if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) _exit(4);
            SDL_Window* window = SDL_CreateWindow("Vorpelline", 0, 0, 64, 64, 0);
            if (!window) _exit(5);
            Uint32 id = SDL_GetWindowID(window);
            // The user, once the box shows: closes the window, or dismisses the box (its process ends).
            std::thread user([id, closeTheWindow] {
                std::vector<pid_t> keeper, box;
                within(60s, [&] {
                    keeper = childrenOf(getpid());
                    return !keeper.empty() && !(box = childrenOf(keeper.front())).empty();
                });
                if (box.empty()) _exit(6);
                if (!closeTheWindow) {
                    kill(box.front(), SIGKILL);
                    return;
                }
                SDL_Event e{};
                e.type = SDL_WINDOWEVENT;
                e.window.event = SDL_WINDOWEVENT_CLOSE;
                e.window.windowID = id;
                SDL_PushEvent(&e);
            });
            entry::reportFatal("boom: the piece stopped");
            user.join();
            _exit(0);  // the wait ended
        }
        std::vector<pid_t> processes;
        int status = -1;
        bool ended = within(90s, [&] {
            for (pid_t p : childrenOf(child))
                if (std::find(processes.begin(), processes.end(), p) == processes.end()) processes.push_back(p);
            return waitpid(child, &status, WNOHANG) == child;
        });
        if (!ended) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_FALSE(processes.empty()) << "no box process";
        for (pid_t p : processes) {
            bool gone = within(10s, [&] { return liveParentOf(p) == 0; });
            EXPECT_TRUE(gone) << "the box's process " << p << " outlived the program";
            if (!gone) kill(p, SIGKILL);
        }
    }
}

}  // namespace
}  // namespace player
