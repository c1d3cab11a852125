/*
 * Checks which log calls print, which throw, and which class name stands in front of the message.
 * Messages go to standard output, so the tests capture it and compare the exact text. The static
 * `level` decides what is dropped, and the static `throwErrors` decides whether an error is thrown
 * or printed. Setting the level from command-line switches and using Log by name through
 * reflection are covered as well.
 */
#include <gtest/gtest.h>

#include <version>

#include "plat/utils/Log.h"
#include "runtime/Anon.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"
#include "runtime/Thrown.h"

namespace plat::utils {
namespace {

// Calls from inside a class, so the log names it.
struct Preloader {
    // `op` runs from the most severe call, 0 for error, to the least, with anything above 3 going
    // to verbose.
    static void report(int op, const rt::Dynamic& m) {
        switch (op) {
            case 0: Log::error(m); break;
            case 1: Log::warn(m); break;
            case 2: Log::info(m); break;
            case 3: Log::debug(m); break;
            default: Log::verbose(m); break;
        }
    }
};

struct LogTest : ::testing::Test {
    void TearDown() override {
        Log::level = LogLevel::INFO;
        Log::throwErrors = true;
        // Undoes the registration made by the by-name test, so that no class stays registered for
        // the next one.
        rt::Registry::reset();
    }
    // What one report printed, and the text it threw ("" when none).
    static std::pair<std::string, std::string> run(int op, const rt::Dynamic& m) {
        std::string thrown;
        ::testing::internal::CaptureStdout();
        // The exception must be caught here so that the capture is ended on every path; gtest
        // allows only one stdout capture at a time.
        try {
            Preloader::report(op, m);
        } catch (const rt::Thrown& t) {
            thrown = t.what();
        }
        return {::testing::internal::GetCapturedStdout(), thrown};
    }
};

TEST_F(LogTest, LevelsFormatsAndThrowing) {
#ifdef __cpp_lib_source_location
    // <version> defines the macro when std::source_location exists, and the class name can then be
    // taken from the calling function.
    const std::string cls = "[plat.utils.Preloader]";
#else
    const std::string cls = "[]";  // the class then comes from the source path; tests live outside src/
#endif
    struct Case {
        int32_t level;
        bool throwErrors;
        int op;
        std::string printed, thrown;
    };
    // A thrown error prints nothing, so no row has both texts. At NONE even an error with throwing
    // turned on is dropped without a throw.
    const Case cases[] = {
        {LogLevel::INFO, true, 0, "", cls + " ERROR: m"},
        {LogLevel::INFO, false, 0, cls + " ERROR: m\n", ""},
        {LogLevel::INFO, true, 1, cls + " WARNING: m\n", ""},
        {LogLevel::INFO, true, 2, cls + " m\n", ""},
        {LogLevel::INFO, true, 3, "", ""},
        {LogLevel::INFO, true, 4, "", ""},
        {LogLevel::VERBOSE, true, 4, cls + " m\n", ""},
        {LogLevel::DEBUG, true, 3, cls + " m\n", ""},
        {LogLevel::NONE, true, 0, "", ""},
        {LogLevel::NONE, true, 1, "", ""},
        {LogLevel::ERROR, false, 0, cls + " ERROR: m\n", ""},
        {LogLevel::ERROR, false, 1, "", ""},
        {7, true, 4, cls + " m\n", ""},  // any integer compares as a level
    };
    for (const Case& c : cases) {
        Log::level = c.level;
        Log::throwErrors = c.throwErrors;
        auto [printed, thrown] = run(c.op, rt::Dynamic("m"));
        EXPECT_EQ(printed, c.printed) << "level " << c.level << " op " << c.op;
        EXPECT_EQ(thrown, c.thrown) << "level " << c.level << " op " << c.op;
    }
    // Relies on the level 7 left by the last row, which lets info through. A null message is
    // printed as the word null.
    EXPECT_EQ(run(2, rt::Dynamic()).first, cls + " null\n");
}

TEST_F(LogTest, PrintAndPrintlnMakeOneLine) {
    ::testing::internal::CaptureStdout();
    Log::print(rt::Dynamic("a"));
    Log::println(rt::Dynamic(1.5));
    // Only println ends the line, so both values share one line with a single newline.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "a1.5\n");
}

TEST_F(LogTest, OnlyExactSwitchesSelectVerbose) {
    using Args = std::vector<std::string_view>;
    // A switch may stand anywhere among the arguments but must match as a whole and in case, so
    // "-vv", "-V" and "-v=1" change nothing.
    const std::pair<Args, int32_t> cases[] = {
        {{}, LogLevel::INFO},           {{"-v"}, LogLevel::VERBOSE},      {{"x", "-verbose"}, LogLevel::VERBOSE},
        {{"-vv"}, LogLevel::INFO},      {{"-V"}, LogLevel::INFO},         {{"-v=1"}, LogLevel::INFO},
        {{"--verbose"}, LogLevel::INFO}, {{"a=b", "-v", "c"}, LogLevel::VERBOSE},
    };
    for (const auto& [args, level] : cases) {
        // Both settings start from values that init must overwrite; otherwise a call that did
        // nothing could pass.
        Log::level = LogLevel::NONE;
        Log::throwErrors = false;
        Log::init(args);
        EXPECT_EQ(Log::level, level);
        EXPECT_TRUE(Log::throwErrors);
    }
    // This form skips argv[0]. The "-v" stands in that place, so it is ignored and the level ends
    // at INFO.
    const char* argv[] = {"-v", "x"};  // the program's own name is not an argument
    Log::init(2, argv);
    EXPECT_EQ(Log::level, LogLevel::INFO);
}

TEST_F(LogTest, ReachableByName) {
    Log::registerClass();
    rt::Dynamic cls(const_cast<rt::ClassInfo*>(rt::Registry::findClass("plat.utils.Log")));
    // The class object serves as the target for static fields, so this write must show in
    // Log::level itself.
    rt::Reflect::setField(cls, rt::String("level"), rt::Dynamic(5));
    EXPECT_EQ(Log::level, 5);
    // An object with a className field takes the place of the calling class, so the line starts
    // with [a.B].
    auto pos = rt::make<rt::Anon>();
    pos->set(rt::String("className"), rt::String("a.B"));
    rt::Dynamic args[] = {rt::Dynamic("hi"), rt::Dynamic(pos)};
    ::testing::internal::CaptureStdout();
    // This prints only because the level was set to 5 by name above; at INFO a verbose message is
    // dropped.
    rt::Reflect::callMethod(rt::Reflect::field(cls, "verbose"), args);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[a.B] hi\n");
    rt::Dynamic impl(const_cast<rt::ClassInfo*>(rt::Registry::findClass("plat.utils._LogLevel.LogLevel_Impl_")));
    EXPECT_EQ(rt::Reflect::field(impl, "DEBUG").asInt(), 4);
}

}  // namespace
}  // namespace plat::utils
