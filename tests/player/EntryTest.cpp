#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "demo/AssetSet.h"
#include "kite/Lib.h"
#include "kite/display/MovieClip.h"
#include "kite/display/Window.h"
#include "plat/app/Application.h"
#include "plat/app/Timer.h"
#include "plat/utils/Assets.h"
#include "player/entry/DocumentClass.h"
#include "player/entry/Entry.h"
#include "runtime/Thrown.h"

namespace player {
namespace {

namespace fs = std::filesystem;
using plat::app::Application;
using plat::app::Timer;

// Longer than any run below takes, the slowest waiting up to 3,000 updates at 30 a second.
constexpr unsigned kChildSeconds = 300;
// The child's status when the harness itself failed in it.
constexpr int kHarnessFailed = 121;

struct ChildRun {
    int status = -1;
    std::string out, err;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The build's layout in miniature: each library holds one text, so preloading reads two bundles and a
// manifest from the working directory.
void writeTinyAssets(const fs::path& root) {
    demo::writeFile(root / "lib/loading.zip",
                    demo::Library("loading").add("note.txt", "TEXT", "loading text").bundle());
    demo::writeFile(root / "lib/vorpelline.zip", demo::Library("vorpelline").add("note.txt", "TEXT", "main").bundle());
    demo::Library defaults("default");
    defaults.add("data/note.txt", "TEXT", "default text", true);
    demo::writeFile(root / "data/note.txt", "default text");
    demo::writeFile(root / "manifest/default.json", defaults.manifest(".."));
}

// Runs the whole entry in a child process with these arguments, inside a folder with the tiny asset
// set (none with `assets` false). `setup` runs in the child first; the timers it makes fire inside the
// loop, where they act as the user or a faulty listener would.
ChildRun runEntry(std::vector<std::string> args, const std::function<void()>& setup, bool assets = true) {
    fs::path dir = fs::temp_directory_path() / ("entrytest-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "run");
    if (assets) writeTinyAssets(dir / "run");
    fs::path out = dir / "out.txt", err = dir / "err.txt";
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        // A child that hangs is killed, so the test fails instead of the run waiting for ever.
        alarm(kChildSeconds);
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (o < 0 || e < 0 || dup2(o, STDOUT_FILENO) < 0 || dup2(e, STDERR_FILENO) < 0) _exit(kHarnessFailed);
        close(o);
        close(e);
        fs::current_path(dir / "run");
        // The headless drivers, whatever the caller's environment: the outputs compared below hold only
        // what the player writes.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        // The child never returns into the test: whatever `setup` throws ends it too.
        try {
            setup();
            std::vector<char*> argv{const_cast<char*>("vorpelline")};
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            entry::run(static_cast<int>(args.size() + 1), argv.data());
        } catch (...) {
        }
        _exit(kHarnessFailed);
    }
    ChildRun r;
    int status = 0;
    pid_t waited = -1;
    if (pid > 0)
        do waited = waitpid(pid, &status, 0);
        while (waited < 0 && errno == EINTR);
    r.status = waited == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (waited == pid && WIFSIGNALED(status)) r.err = "child ended by signal " + std::to_string(WTERMSIG(status)) + "\n";
    r.out = slurp(out);
    r.err += slurp(err);
    fs::remove_all(dir);
    return r;
}

// Each update, once the application is up: calls `step` with the update count and the window.
void everyUpdate(std::function<void(int, kite::display::Window*)> step) {
    auto count = std::make_shared<int>(0);
    auto t = rt::make<Timer>(0);
    t->run = [count, step] {
        kite::display::Window* w =
            Application::current ? rt::cast<kite::display::Window>(Application::current->get_window()).get() : nullptr;
        if (w) step(++*count, w);
    };
}

void pushClose(kite::display::Window* w) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = static_cast<Uint32>(w->id);
    SDL_PushEvent(&e);
}

int documents() {
    int n = 0;
    for (int i = 0; kite::display::rootClip() && i < kite::display::rootClip()->get_numChildren(); ++i)
        if (rt::cast<DocumentClass>(kite::display::rootClip()->getChildAt(i))) ++n;
    return n;
}

TEST(EntryTest, PreloadStartsThePlayerOnceAndCloseEndsWithZero) {
    ChildRun r = runEntry({}, [] {
        auto started = std::make_shared<int>(0);
        everyUpdate([started](int n, kite::display::Window* w) {
            // Timers run before the update's listeners deliver the workers' results, so the first
            // update always finds the player not yet started.
            if (n == 1) std::printf("documents=%d\n", documents());
            if (documents() == 0 && n < 3000) return;
            // A few updates more: the player must not start again.
            if (++*started < 5) return;
            std::printf("documents=%d width=%d %s, %s\n", documents(), w->get_width(),
                        plat::utils::Assets::getText("loading:note.txt").str().c_str(),
                        plat::utils::Assets::getText("data/note.txt").str().c_str());
            pushClose(w);
        });
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "documents=0\ndocuments=1 width=800 loading text, default text\n");
}

TEST(EntryTest, MissingLibrariesEndStartUpWith255) {
    // A preload error ends start-up through the log's error, which throws out of the loop.
    ChildRun r = runEntry({}, [] {}, false);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "[plat.utils.Preloader] ERROR: There is no asset library with an ID of \"loading\"\n");
}

TEST(EntryTest, StartUpFailuresLogTheirReasonWithTheFile) {
    // Each spoils one file of the tiny set in the child's folder before the entry runs.
    struct Case {
        const char* name;
        const char* file;
        std::string content;  // written over the file; "-" removes it
        const char* error;    // the line that ends start-up
        const char* reason;   // in the logged reason
    };
    const char* noDefault = "[plat.utils.Preloader] ERROR: There is no asset library with an ID of \"default\"\n";
    const Case cases[] = {
        {"garbage", "manifest/default.json", "garbage{", noDefault, "JSON"},
        {"missing", "manifest/default.json", "-", noDefault, "manifest/default.json"},
        {"deep", "manifest/default.json", std::string(50000, '['), noDefault, "JSON"},
        {"bad record", "manifest/default.json", R"({"assets":[null]})", "[plat.utils.Preloader] ERROR: Invalid asset record\n",
         "Invalid asset record"},
        {"escape", "manifest/default.json",
         R"({"assets":[{"id":"p","path":"../../../../etc/passwd","type":"TEXT","preload":true}]})",
         "[plat.utils.Preloader] ERROR: Asset path outside the asset root: \"../../../../etc/passwd\"\n", "outside"},
        {"corrupt bundle", "lib/loading.zip", "PK\3\4",
         "[plat.utils.Preloader] ERROR: There is no asset library with an ID of \"loading\"\n", "Eof"},
        {"missing bundle", "lib/loading.zip", "-",
         "[plat.utils.Preloader] ERROR: There is no asset library with an ID of \"loading\"\n", "lib/loading.zip"},
    };
    for (const Case& c : cases) {
        std::string file = c.file, content = c.content;
        ChildRun r = runEntry({}, [file, content] {
            if (content == "-") fs::remove(file);
            else demo::writeFile(file, content);
        });
        EXPECT_EQ(r.status, 255) << c.name << r.err;
        EXPECT_EQ(r.err, c.error) << c.name;
        // The reason comes first, on the log, naming the file.
        std::string logged = "[plat.utils.Assets] ERROR: ";
        size_t at = r.out.find(logged);
        if (at == std::string::npos) {
            ADD_FAILURE() << c.name << ": no reason logged: " << r.out;
            continue;
        }
        std::string line = r.out.substr(at, r.out.find('\n', at) - at);
        EXPECT_NE(line.find(std::string("./") + c.file), std::string::npos) << c.name << ": " << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << c.name << ": " << line;
    }
}

TEST(EntryTest, UnreadableWidthOpensTheDefaultSize) {
    ChildRun r = runEntry({"--window-width=abc"}, [] {
        everyUpdate([](int n, kite::display::Window* w) {
            if (n == 1) {
                std::printf("width=%d\n", w->get_width());
                pushClose(w);
            }
        });
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "width=800\n");
}

TEST(EntryTest, ThrownValuesEndTheProcessWith255) {
    struct Case {
        rt::Dynamic thrown;
        std::string text;
    };
    for (const Case& c : {Case{"boom", "boom\n"}, Case{rt::Dynamic(), "null\n"}}) {
        rt::Dynamic value = c.thrown;
        ChildRun r = runEntry({}, [value] {
            everyUpdate([value](int n, kite::display::Window*) {
                if (n == 1) Application::current->onUpdate->add([value](int32_t) { rt::throwValue(value); });
            });
        });
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, c.text);
    }
}

TEST(EntryTest, AWindowThatDoesNotOpenEndsStartUp) {
    // No video driver of that name: the window cannot open, and start-up stops before reading its stage.
    ChildRun r = runEntry({}, [] { setenv("SDL_VIDEODRIVER", "no-such-driver", 1); });
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err.rfind("Could not create window: ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find("Could not create window: \n"), std::string::npos) << "no reason given";
}

TEST(EntryTest, CancelledExitLetsTheEntryReturnZero) {
    ChildRun r = runEntry({}, [] {
        everyUpdate([](int n, kite::display::Window*) {
            if (n != 1) return;
            Application::current->onExit->add([](int32_t code) {
                std::printf("exit %d\n", code);
                Application::current->onExit->cancel();
            });
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        });
    });
    EXPECT_EQ(r.status, 0) << r.err;
    // Once when the loop ended, once from the entry's exit, both cancelled.
    EXPECT_EQ(r.out, "exit 0\nexit 0\n");
}

}  // namespace
}  // namespace player
