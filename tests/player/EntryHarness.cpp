#include "EntryHarness.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "demo/AssetSet.h"
#include "kite/display/Window.h"
#include "plat/app/Application.h"
#include "plat/app/Timer.h"
#include "player/entry/Entry.h"

namespace player::harness {

namespace {

namespace fs = std::filesystem;
using plat::app::Application;
using plat::app::Timer;

// Longer than any run takes, the slowest waiting up to 3,000 updates at 30 a second.
constexpr unsigned kChildSeconds = 300;
// The child's status when the harness itself failed in it.
constexpr int kHarnessFailed = 121;

// The wave file and the standard output file of the running child (set before the fork).
fs::path gWave, gOut;

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The build's layout in miniature: each library holds one text.
void writeTinyAssets(const fs::path& root) {
    demo::writeFile(root / "lib/loading.zip",
                    demo::Library("loading").add("note.txt", "TEXT", "loading text").bundle());
    demo::writeFile(root / "lib/vorpelline.zip", demo::Library("vorpelline").add("note.txt", "TEXT", "main").bundle());
    demo::Library defaults("default");
    defaults.add("data/note.txt", "TEXT", "default text", true);
    demo::writeFile(root / "data/note.txt", "default text");
    demo::writeFile(root / "manifest/default.json", defaults.manifest(".."));
}

// The wave output's format, fixed by the configuration.
constexpr int kWaveRate = 44100;
constexpr size_t kWaveHeader = 68;  // RIFF, an extensible fmt chunk, the data chunk's head

// OpenAL's wave output writes its samples over its own header when the device is paused and resumed
// (the window's activation does that at start-up), so the header may be lost; the format is the
// configured one, so the samples are read from after the header as they are.
std::optional<plat::tests::WaveAudio> readWave(const fs::path& file, std::string& error) {
    if (auto audio = plat::tests::readWaveFile(file.string(), error)) return audio;
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < kWaveHeader) return std::nullopt;
    plat::tests::WaveAudio audio;
    audio.channels = 2;
    audio.rate = kWaveRate;
    audio.bits = 32;
    audio.isFloat = true;
    audio.samples.resize((bytes.size() - kWaveHeader) / sizeof(float));
    std::memcpy(audio.samples.data(), bytes.data() + kWaveHeader, audio.samples.size() * sizeof(float));
    error.clear();
    return audio;
}

}  // namespace

ChildRun runEntry(std::vector<std::string> args, const std::function<void()>& setup, RunOptions options) {
    fs::path dir = fs::temp_directory_path() / ("entrytest-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "run");
    if (options.tree == Tree::Tiny) writeTinyAssets(dir / "run");
    if (options.tree == Tree::Generated)
        fs::copy(KITE_DEMO_ASSETS_DIR, dir / "run", fs::copy_options::recursive);
    fs::path out = dir / "out.txt", err = dir / "err.txt";
    gOut = out;
    gWave = options.wave ? dir / "out.wav" : fs::path();
    if (options.wave)
        std::ofstream(dir / "alsoft.conf") << "[general]\ndrivers=wave\nperiod_size=256\nchannels=stereo\n"
                                               "sample-type=float32\nfrequency="
                                            << kWaveRate << "\n[wave]\nfile=" << gWave.string() << "\n";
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
        // The headless drivers, whatever the caller's environment: the outputs compared hold only what
        // the player writes.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        if (options.wave) {
            unsetenv("ALSOFT_DRIVERS");
            setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);
        } else {
            setenv("ALSOFT_DRIVERS", "null", 1);
        }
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
    if (options.wave) r.wave = readWave(gWave, r.waveError);
    fs::remove_all(dir);
    return r;
}

long waveBytesSoFar() {
    // The writer's own position, not the file's size: OpenAL's wave output starts again after its
    // header when the device is resumed (the window's first showing does that), over what it wrote.
    if (gWave.empty()) return 0;
    for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (fs::read_symlink(fd.path(), ec) != gWave) continue;
        std::ifstream info("/proc/self/fdinfo/" + fd.path().filename().string());
        for (std::string line; std::getline(info, line);)
            if (line.rfind("pos:", 0) == 0) return std::stol(line.substr(4));
    }
    return 0;
}

std::string outputSoFar() {
    std::fflush(stdout);
    return slurp(gOut);
}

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

}  // namespace player::harness
