#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "EntryHarness.h"
#include "demo/AssetSet.h"
#include "kite/events/ProgressEvent.h"
#include "plat/media/AudioBuffer.h"
#include "plat/utils/TempDir.h"
#include "kite/Lib.h"
#include "kite/display/DefaultPreloader.h"
#include "kite/display/LoaderInfo.h"
#include "kite/display/MovieClip.h"
#include "kite/display/Shape.h"
#include "kite/display/Stage.h"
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
using namespace player::harness;

int documents() {
    int n = 0;
    for (int i = 0; kite::display::rootClip() && i < kite::display::rootClip()->get_numChildren(); ++i)
        if (rt::cast<DocumentClass>(kite::display::rootClip()->getChildAt(i))) ++n;
    return n;
}

// The lines of the output that the run itself printed ("> ..."), without the player's traces.
std::string own(const std::string& out) {
    std::string lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("> ", 0) == 0) lines += line.substr(2) + "\n";
    return lines;
}

// Watches a folder for files opened in it, from its making on.
class Watch {
public:
    explicit Watch(const fs::path& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ < 0 || inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_ACCESS) < 0) ADD_FAILURE() << "no watch";
    }
    ~Watch() { close(fd_); }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    // The names of the files opened or read so far, or "".
    std::string opened() const {
        alignas(inotify_event) char buffer[4096];
        std::string names;
        for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;)
            for (char* at = buffer; at < buffer + n;) {
                auto* event = reinterpret_cast<inotify_event*>(at);
                names += (event->len ? std::string(event->name) : std::string(".")) + " ";
                at += sizeof(inotify_event) + event->len;
            }
        return names;
    }

private:
    int fd_;
};

TEST(EntryTest, PreloadStartsThePlayerOnceAndCloseEndsWithZero) {
    ChildRun r = runEntry({}, [] {
        auto started = std::make_shared<int>(0);
        everyUpdate([started](int n, kite::display::Window* w) {
            // Timers run before the update's listeners deliver the workers' results, so the first
            // update always finds the player not yet started.
            if (n == 1) std::printf("> documents=%d\n", documents());
            if (documents() == 0 && n < 3000) return;
            // A few updates more: the player must not start again.
            if (++*started < 5) return;
            // The preloader's display is gone: the stage holds the root clip alone, the document in it.
            auto stage = w->stage;
            std::printf("> documents=%d width=%d stage children=%d root first=%d\n", documents(), w->get_width(),
                        stage->get_numChildren(), stage->getChildAt(0).get() == kite::display::rootClip().get());
            std::fflush(stdout);
            pushClose(w);
        });
    }, {.tree = Tree::Generated});
    EXPECT_EQ(r.status, 0) << r.err;
    // The player sized the window to the piece's design.
    EXPECT_EQ(own(r.out), "documents=0\ndocuments=1 width=640 stage children=1 root first=1\n") << r.out;
}

TEST(EntryTest, LoadingProgressReachesThePreloaderDisplay) {
    ChildRun r = runEntry({}, [] {
        auto listening = std::make_shared<bool>(false);
        everyUpdate([listening](int n, kite::display::Window* w) {
            auto root = kite::display::rootClip();
            if (!*listening && root) {
                // The default display sits on the root clip from start-up; each progress it hears has
                // already reached the program's loader info and the display's bar.
                for (int i = 0; i < root->get_numChildren(); ++i)
                    if (auto display = rt::cast<kite::display::DefaultPreloader>(root->getChildAt(i))) {
                        *listening = true;
                        kite::display::DefaultPreloader* d = display.get();
                        display->addEventListener("progress", [d](kite::events::Event& e) {
                            auto& p = static_cast<kite::events::ProgressEvent&>(e);
                            auto info =
                                rt::cast<kite::display::LoaderInfo>(kite::display::rootClip()->get_loaderInfo());
                            std::printf("> progress %.0f/%.0f info %d/%d bar %.4f\n", p.bytesLoaded, p.bytesTotal,
                                        info ? info->bytesLoaded : -1, info ? info->bytesTotal : -1,
                                        d->progress->get_scaleX());
                        });
                    }
            }
            if (documents() == 0 && n < 3000) return;
            std::printf("> started listening=%d\n", *listening);
            pushClose(w);
        });
    }, {.tree = Tree::Generated});
    EXPECT_EQ(r.status, 0) << r.err;
    std::istringstream in(own(r.out));
    std::string line, last;
    int events = 0;
    double before = 0;
    while (std::getline(in, line) && line.rfind("progress ", 0) == 0) {
        SCOPED_TRACE(line);
        double loaded = 0, total = 0, bar = -1;
        int infoLoaded = -1, infoTotal = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "progress %lf/%lf info %d/%d bar %lf", &loaded, &total, &infoLoaded,
                              &infoTotal, &bar),
                  5);
        EXPECT_EQ(infoLoaded, loaded);
        EXPECT_EQ(infoTotal, total);
        EXPECT_GT(total, 0);
        EXPECT_NEAR(bar, std::min(1.0, loaded / total), 1e-4);
        EXPECT_GE(loaded, before);
        before = loaded;
        last = line;
        ++events;
    }
    EXPECT_GT(events, 0) << r.out;
    EXPECT_EQ(line, "started listening=1");
    // The last progress before the start reports every byte.
    double loaded = 0, total = -1;
    std::sscanf(last.c_str(), "progress %lf/%lf", &loaded, &total);
    EXPECT_EQ(loaded, total) << last;
}

TEST(EntryTest, MissingLibrariesEndStartUpWith255) {
    // A preload error ends start-up through the log's error, which throws out of the loop. The report
    // names the file that was not there, and where the player looks for its files.
    ChildRun r = runEntry({}, [] {}, {.tree = Tree::None});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "[plat.utils.Preloader] ERROR: There is no asset library with an ID of \"loading\"\n\n"
                     "Cannot load file: ./lib/loading.zip\n"
                     "The player reads lib/, manifest/ and data/ from the folder it is started in, here " +
                         (fs::temp_directory_path() / ("entrytest-" + std::to_string(getpid())) / "run").string() +
                         ".\n");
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
        // The report: the error that ended start-up, then that reason; where the player looks for its
        // files when one was not there.
        std::string told = std::string(c.error) + "\n" + line.substr(logged.size()) + "\n";
        if (content == "-") told += "The player reads lib/, manifest/ and data/ from the folder it is started in, here ";
        EXPECT_EQ(r.err.rfind(told, 0), 0u) << c.name << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 3 + (content == "-")) << c.name << ": " << r.err;
    }
}

// Asset sets that lead the player out of its asset folder ("./"), each by another way: each is refused
// by name and ends start-up, and no file beside the folder is opened (a watch on the folder of those files
// would see any open). A set whose paths climb and link only within the folder plays.
TEST(EntryTest, AssetSetsThatLeadOutOfTheFolderAreRefusedWithNothingRead) {
    plat::testing_::TempDir beside;  // beside the child's folder: both lie in the temporary directory
    beside.file("note.txt", "a note from outside");
    beside.file("doc.json", R"({"frameRate": 12, "root": 0, "symbols": [{"type": 5, "id": 1, "frames": [{}]}]})");
    const std::string name = beside.path.filename().string();
    const std::string absolute = (beside.path / "note.txt").string();
    // The child's manifest lies in run/manifest, its files in run/ (the root path ".."), run/ in its own
    // folder beside this one.
    const std::string fromRun = "../../" + name, fromManifest = "../" + fromRun;
    auto manifest = [](const std::string& path, const std::string& root = "..") {
        return demo::Library("default").add(path, "TEXT", "text", true).manifest(root);
    };
    const std::string refused = "[plat.utils.Preloader] ERROR: Asset path outside the asset root: ";
    auto atOpen = [&](const std::string& id) {
        return "[plat.utils.Preloader] ERROR: Error loading asset \"" + id + "\": Asset path outside the asset root: \"" +
               id + "\"\n";
    };
    struct Case {
        const char* name;
        std::function<void()> spoil;  // run in the child's folder before the entry
        std::string error;            // the line that ends start-up
    };
    const std::string throughTop = absolute.substr(1);
    const std::string scheme = "x://../" + fromRun + "/doc.json";
    const Case cases[] = {
        {"root path climbing", [&] {
             fs::create_directories("manifest/sub");
             demo::writeFile("manifest/default.json", manifest("note.txt", "sub/../" + fromManifest));
         }, refused + "\"sub/../" + fromManifest + "\"\n"},
        {"root path linked to /", [&] {
             fs::create_symlink("/", "manifest/top");
             demo::writeFile("manifest/default.json", manifest(throughTop, "top"));
         }, atOpen(throughTop)},
        {"scheme-like location", [&] {
             fs::create_directories("x:");
             demo::Library loading("loading");
             loading.libraryType = "animation.AnimationLibrary";
             loading.libraryArgs = {scheme, "loading-uuid"};
             demo::writeFile("lib/loading.zip", loading.add("note.txt", "TEXT", "text").bundle());
         }, refused + "\"" + scheme + "\"\n"},
        {"up", [&] { demo::writeFile("manifest/default.json", manifest(fromRun + "/note.txt")); },
         refused + "\"" + fromRun + "/note.txt\"\n"},
        {"absolute", [&] { demo::writeFile("manifest/default.json", manifest(absolute)); },
         refused + "\"" + absolute + "\"\n"},
        {"link to a file outside", [&] {
             fs::remove("data/note.txt");
             fs::create_symlink(absolute, "data/note.txt");
         }, atOpen("data/note.txt")},
        {"relative link out", [&] {
             fs::remove("data/note.txt");
             fs::create_symlink("../" + fromRun + "/note.txt", "data/note.txt");
         }, atOpen("data/note.txt")},
    };
    for (const Case& c : cases) {
        Watch watch(beside.path);
        ChildRun r = runEntry({}, c.spoil);
        EXPECT_EQ(r.status, 255) << c.name << ": " << r.err;
        // The refusal ends start-up; the report then names the file of the library it came from.
        EXPECT_EQ(r.err.rfind(c.error, 0), 0u) << c.name << ": " << r.err;
        EXPECT_EQ(watch.opened(), "") << c.name;
    }

    // Within the folder, ".." and links are paths like any other: the piece's data file and a song reached
    // by them play.
    Watch watch(beside.path);
    ChildRun r = runEntry({}, [] {
        fs::rename("data/audio/dawn.ogg", "data/audio/dawn-take2.ogg");
        fs::create_symlink("dawn-take2.ogg", "data/audio/dawn.ogg");
        fs::create_symlink("data", "same");
        demo::writeFile("manifest/default.json", R"({"name":"default","rootPath":"..","assets":[
            {"id":"data/vorpelline.dat","path":"data/../data/vorpelline.dat","type":"TEXT","preload":true},
            {"id":"data/audio/dawn.ogg","path":"same/audio/dawn.ogg","type":"MUSIC"}]})");
        everyUpdate([](int n, kite::display::Window* w) {
            if (documents() == 0 && n < 3000) return;
            std::string data = plat::utils::Assets::getText(rt::String("data/vorpelline.dat")).str();
            auto song = plat::utils::Assets::getAudioBuffer(rt::String("data/audio/dawn.ogg"), false)
                            .as<plat::media::AudioBuffer>();
            std::printf("> documents=%d %s channels=%d\n", documents(), data.substr(0, data.find('\n')).c_str(),
                        song ? song->channels : 0);
            std::fflush(stdout);
            pushClose(w);
        });
    }, {.tree = Tree::Generated});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(own(r.out), "documents=1 {\"width\":640,\"height\":480} channels=1\n") << r.out;
    EXPECT_EQ(watch.opened(), "");
}

TEST(EntryTest, UnreadableWidthOpensTheDefaultSize) {
    ChildRun r = runEntry({"--window-width=abc"}, [] {
        everyUpdate([](int n, kite::display::Window* w) {
            if (n == 1) {
                std::printf("> width=%d\n", w->get_width());
                pushClose(w);
            }
        });
    }, {.tree = Tree::Generated});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(own(r.out), "width=800\n");
}

TEST(EntryTest, HelpListsTheOptionsAndEndsWithZero) {
    // No window opens: the harness's setup would report one.
    ChildRun r = runEntry({"-v", "--help"}, [] { everyUpdate([](int, kite::display::Window*) { std::printf("> window\n"); }); },
                          {.tree = Tree::None});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("Usage: vorpelline [OPTION]...\n", 0), 0u) << r.out;
    for (const char* option : {"\n  --help\n", "\n  -v, -verbose\n", "\n  --window-renderer=opengl|cairo, --window-render-type=\n"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    EXPECT_EQ(own(r.out), "");
}

TEST(EntryTest, OptionsThePlayerDoesNotReadAreWarnedAboutAndThePieceStarts) {
    ChildRun r = runEntry({"--frobnicate", "--window-renderer=bogus", "--window-renderer", "cairo"}, [] {
        everyUpdate([](int n, kite::display::Window* w) {
            if (n == 1) pushClose(w);
        });
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("[player.ApplicationMain] WARNING: Unknown option --frobnicate (--help lists the options the "
                         "player reads)\n[player.ApplicationMain] WARNING: --window-renderer takes opengl or cairo, not "
                         "\"bogus\"\n[player.ApplicationMain] WARNING: --window-renderer takes opengl or cairo, written "
                         "with \"=\": --window-renderer=cairo\n"),
              std::string::npos)
        << r.out;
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
        }, {.tree = Tree::Generated});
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
                std::printf("> exit %d\n", code);
                Application::current->onExit->cancel();
            });
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        });
    }, {.tree = Tree::Generated});
    EXPECT_EQ(r.status, 0) << r.err;
    // Once when the loop ended, once from the entry's exit, both cancelled.
    EXPECT_EQ(own(r.out), "exit 0\nexit 0\n");
}

}  // namespace
}  // namespace player
