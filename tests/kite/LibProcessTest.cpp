// The real opener: a stub xdg-open first on PATH records what it was started with.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "kite/Lib.h"
#include "kite/KiteTest.h"
#include "kite/net/URLRequest.h"

namespace kite {
namespace {

namespace fs = std::filesystem;

// Gives each test its own temporary directory, which goes ahead of the old PATH so the stub is
// found before an installed opener. The base fixture is set up first and torn down last, so the
// classes stay registered while the directory and PATH are put back.
struct LibProcessTest : KiteTest {
    fs::path dir;
    std::string oldPath;
    void SetUp() override {
        KiteTest::SetUp();
        char tmpl[] = "/tmp/kite-open-XXXXXX";
        dir = mkdtemp(tmpl);
        // The stub prints one argument per line into args.tmp and then renames it to args. The
        // rename makes the finished record appear in one step, so a reader that waits for args
        // can't see half of it.
        std::ofstream(dir / "xdg-open") << "#!/bin/sh\n"
                                           "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << (dir / "args").string()
                                        << ".tmp\"\n"
                                           "mv \"" << (dir / "args").string() << ".tmp\" \"" << (dir / "args").string() << "\"\n";
        fs::permissions(dir / "xdg-open", fs::perms::owner_all);
        const char* p = getenv("PATH");
        oldPath = p ? p : "";
        setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", oldPath.c_str(), 1);
        fs::remove_all(dir);
        KiteTest::TearDown();
    }
    // The stub's record, once it has written it (the opener runs on its own).
    std::string waitForArgs() {
        // Polls for at most 1000 waits of 10 ms, about ten seconds. If the record still isn't
        // there, the stream fails to open and the result is empty, so the caller's comparison
        // fails instead of hanging.
        for (int i = 0; i < 1000 && !fs::exists(dir / "args"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(dir / "args");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(LibProcessTest, UrlIsOneArgumentAndNoShellRuns) {
    // The space and the semicolon would split the URL if a shell parsed it, and the substitution
    // would create the file x. One recorded line and no x rule out both.
    std::string evil = "http://h/a b;c $(touch " + (dir / "x").string() + ")";
    auto req = rt::make<net::URLRequest>(rt::String(evil));
    Lib::navigateToURL(req);
    EXPECT_EQ(waitForArgs(), evil + "\n");
    EXPECT_FALSE(fs::exists(dir / "x"));
}

TEST_F(LibProcessTest, MissingOpenerIsNotAnError) {
    setenv("PATH", "/nonexistent", 1);
    EXPECT_NO_THROW(Lib::navigateToURL(rt::make<net::URLRequest>(rt::String("http://h/"))));
}

}  // namespace
}  // namespace kite
