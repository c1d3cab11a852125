/*
 * Checks what System reports about the host and how it starts other programs. Tests steer it
 * through environment variables and a scratch directory, where a stub script can stand in for a
 * real program. System keeps directory answers once given, so a test that changes its surroundings
 * must call reset_ before asking again. The fixture undoes variables, kept answers and files after
 * each test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "plat/_internal/backend/native/SdlApplication.h"
#include "plat/app/Application.h"
#include "plat/system/Display.h"
#include "plat/system/System.h"
#include "runtime/Registry.h"

namespace plat::system {
namespace {

namespace fs = std::filesystem;

// A scratch directory and environment variables put back after each test.
struct SystemTest : ::testing::Test {
    fs::path dir;
    // Name and former value, in the order of the changes; nullopt means the variable was unset,
    // which differs from being empty.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's files.
        dir = fs::temp_directory_path() / ("systemtest-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // Newest first, so a variable changed several times ends at its oldest saved value. HOME
        // is set three times in one test below, and the last entry replayed is the one from before
        // the test.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
            else unsetenv(it->first.c_str());
        }
        System::reset_();
        fs::remove_all(dir);
    }
    void setEnv(const char* name, const char* value) {
        const char* old = std::getenv(name);
        // Copied into a string before the change, because setenv and unsetenv may invalidate the
        // pointer from getenv.
        saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
};

TEST_F(SystemTest, DirectoriesEndInOneSlashAndNullIsKept) {
    setEnv("HOME", (dir / "home").c_str());
    setEnv("XDG_DATA_HOME", (dir / "data").c_str());
    EXPECT_EQ(System::get_userDirectory().str(), (dir / "home").string() + "/");
    EXPECT_EQ(System::get_fontsDirectory(), "/usr/share/fonts/");
    rt::String base = System::get_applicationDirectory();
    ASSERT_FALSE(base.isNull());
    // The directory depends on where the test binary lies, so only its ending is checked.
    EXPECT_TRUE(base.endsWith("/") && !base.endsWith("//")) << base.str();
    // No application: the storage directory is asked for the default company and file.
    rt::String storage = System::get_applicationStorageDirectory();
    EXPECT_EQ(storage.str(), (dir / "data" / "MyCompany" / "MyApplication").string() + "/");

    // With an application, its meta names them.
    System::reset_();
    {
        // Nothing else is needed to make this the current application, whose meta System then
        // reads.
        auto application = rt::make<app::Application>();
        application->meta["company"] = "Company Name";
        application->meta["file"] = "Vorpelline";
        EXPECT_EQ(System::get_applicationStorageDirectory().str(),
                  (dir / "data" / "Company Name" / "Vorpelline").string() + "/");
        // The static reference would otherwise keep the application alive beyond this block and
        // into later tests.
        app::Application::current.reset();
    }

    // Forgets the answer from the earlier HOME. There is deliberately no reset between the two
    // queries below, so the second one shows that null is kept like any other answer.
    System::reset_();
    setEnv("HOME", nullptr);
    EXPECT_TRUE(System::getDirectory_(5).isNull());
    setEnv("HOME", dir.c_str());
    EXPECT_TRUE(System::getDirectory_(5).isNull());  // the null answer stays
}

TEST_F(SystemTest, LabelsAndByteOrder) {
    EXPECT_EQ(System::get_platformName(), "Linux");
    rt::String version = System::get_platformVersion();
    EXPECT_FALSE(version.empty());
    rt::String label = System::get_platformLabel();
    // The label may be null on some hosts; when there is one, it must be trimmed.
    if (!label.isNull()) {
        EXPECT_FALSE(label.startsWith(" "));
        EXPECT_FALSE(label.endsWith(" "));
    }
    EXPECT_EQ(System::get_endianness().index, Endian::LITTLE);
}

TEST_F(SystemTest, DisplaysThroughSdl) {
    ASSERT_TRUE(plat::_internal::backend::native::plat_application_init());
    int32_t n = System::get_numDisplays();
    ASSERT_GE(n, 1);
    // Valid indices run from 0 to n - 1, so n is the first one past the end.
    EXPECT_FALSE(System::getDisplay(n));
    EXPECT_FALSE(System::getDisplay(-1));
    rt::Ref<Display> d = System::getDisplay(0);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->id, 0);
    ASSERT_TRUE(d->currentMode);
    for (const auto& m : d->supportedModes) {
        const DisplayMode& c = *d->currentMode;
        // When the list contains the current mode, the entry must be the same object and not an
        // equal copy. If no entry matches, nothing is compared.
        if (m->width == c.width && m->height == c.height && m->refreshRate == c.refreshRate &&
            m->pixelFormat == c.pixelFormat) {
            EXPECT_EQ(m.get(), d->currentMode.get());
            break;
        }
    }
    plat::_internal::backend::native::plat_application_quit();
}

TEST_F(SystemTest, OpenUrlHandsTheOpenerOneArgument) {
    fs::path out = dir / "args.txt";
    fs::path stub = dir / "xdg-open";
    {
        std::ofstream s(stub);
        // The stub writes the argument count and then one argument per line. It writes to a
        // temporary name and renames it at the end, so once the output file exists it is complete.
        s << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > \"" << out.string() << ".tmp\"\n"
          << "mv \"" << out.string() << ".tmp\" \"" << out.string() << "\"\n";
    }
    fs::permissions(stub, fs::perms::owner_all);
    // Put in front, so the stub is found before a real opener, while the rest of PATH still
    // provides mv to the script.
    setEnv("PATH", (dir.string() + ":" + std::getenv("PATH")).c_str());
    // A shell would split this at "&", ";" and the space; the expected count of 1 shows it arrives
    // whole.
    System::openURL("http://a/?b=1&c=2;d e");
    // The opener runs on its own; wait for its answer without a time limit on the assertion.
    for (int i = 0; i < 1000 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "1\nhttp://a/?b=1&c=2;d e\n");
    System::openURL(rt::String());  // null: nothing
}

TEST_F(SystemTest, AnOpenerThatCannotStartIsAWarning) {
    setEnv("PATH", dir.string().c_str());  // no xdg-open anywhere
    ::testing::internal::CaptureStdout();
    System::openURL("http://a/");
    // Capturing ends right after openURL returns, so the failed start must be reported before
    // then.
    std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("] WARNING: Could not start xdg-open for http://a/"), std::string::npos) << printed;
}

TEST_F(SystemTest, RunProcessReadsTheFirstLineWithoutAShell) {
    // printf itself turns the escaped \n into line breaks. Of the two lines it prints, only the
    // first is returned, with the spaces at both ends removed.
    EXPECT_EQ(System::runProcess_("printf", {"  one two \\nthree\\n"}), "one two");
    // Without a shell, "$HOME" is not expanded, and ";" and "|" remain plain text.
    EXPECT_EQ(System::runProcess_("echo", {"$HOME;", "|x"}), "$HOME; |x");
    // A program that cannot be started gives null, not an empty string.
    EXPECT_TRUE(System::runProcess_("no-such-program-here", {}).isNull());
}

TEST_F(SystemTest, EntryPointsReplaceByName) {
    System::registerEntryPoint_("P", 1);
    // The second registration under the same name replaces the first without an error.
    System::registerEntryPoint_("P", 2);
    EXPECT_EQ(System::entryPoint_("P").toInt(), 2);
    EXPECT_TRUE(System::entryPoint_("Q").isNull());
}

}  // namespace
}  // namespace plat::system
