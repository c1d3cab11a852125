/*
 * Checks how stored command-line arguments become fields of a nested attributes record, which
 * warnings unreadable ones give, and what the help text lists. Tests first hand a list to
 * System::setArguments_; parseArguments_ and argumentWarnings_ then work from that stored list, so
 * a call without a fresh list would see the previous one. Window options land on the record itself
 * or in its "context" sub-record, and other key=value pairs land in "parameters". The stored list
 * is static state shared by all tests, which is why the fixture resets System after each.
 */
#include <gtest/gtest.h>

#include "plat/system/System.h"
#include "runtime/Anon.h"
#include "runtime/Reflect.h"

namespace plat::system {
namespace {

using rt::Dynamic;

struct SystemArgumentsTest : ::testing::Test {
    void TearDown() override { System::reset_(); }
    // A record with both sub-records, after the arguments were applied.
    static rt::Ref<rt::Anon> apply(std::vector<rt::String> args) {
        auto attributes = rt::make<rt::Anon>();
        // Both sub-records exist up front, so a null read through "context.background" means the
        // field was not set, not that its parent is absent.
        attributes->set("parameters", rt::make<rt::Anon>());
        attributes->set("context", rt::make<rt::Anon>());
        System::setArguments_(std::move(args));
        System::parseArguments_(Dynamic(attributes));
        return attributes;
    }
    // Splits the path at its first dot: "context.background" reads "background" from the "context"
    // sub-record, while "width" has no dot and is read from the record directly.
    static Dynamic read(const rt::Ref<rt::Anon>& a, const char* path) {
        std::string_view p(path);
        size_t dot = p.find('.');
        if (dot == std::string_view::npos) return a->get(p);
        return rt::Reflect::field(a->get(p.substr(0, dot)), p.substr(dot + 1));
    }
};

TEST_F(SystemArgumentsTest, ValuesByKind) {
    struct Case {
        const char* arg;
        const char* field;
        Dynamic expected;
    };
    // Numbers take their leading digits ("800px" gives 800), clamp to the int32 range, and are
    // null when no digits lead. Colours are kept as 32 bits: 0xFF0000 is 255 * 65536 = 16711680,
    // and 0xFFFFFFFF reads as -1. 0x100000000 also gives -1, so it saturates; cutting off the high
    // bits would give 0. Only the exact text "true" is true. A quote is dropped from both ends
    // even when the two differ, but a lone quote stays. "a=b=c" splits at the first "=" only.
    const Case cases[] = {
        {"--window-width=1024", "width", 1024},
        {"--window-width=800px", "width", 800},
        {"--window-width=abc", "width", Dynamic()},
        {"--window-height= -20", "height", -20},
        {"--window-x=99999999999", "x", INT32_MAX},
        {"--window-y=-99999999999", "y", INT32_MIN},
        {"--window-fullscreen=true", "fullscreen", true},
        {"--window-fullscreen=yes", "fullscreen", false},
        {"--window-fullscreen=TRUE", "fullscreen", false},
        {"--window-fullscreen=1", "fullscreen", false},
        {"--window-background=0xFF0000", "context.background", 16711680},
        {"--window-background=0xFFFFFFFF", "context.background", -1},
        {"--window-background=0x100000000", "context.background", -1},
        {"--window-background=null", "context.background", Dynamic()},
        {"--window-background=", "context.background", Dynamic()},
        {"--window-renderer='cairo\"", "context.type", "cairo"},
        {"--window-render-type=\"", "context.type", "\""},
        {"--window-renderer-version=3", "context.version", "3"},
        {"--window-depth-buffer=true", "context.depth", true},
        {"--window-stencil=false", "context.stencil", false},
        {"--window-colorDepth=16", "context.colorDepth", 16},
        {"--window-allow-high-dpi=true", "allowHighDPI", true},
        {"a=b=c", "parameters.a", "b=c"},
    };
    for (const Case& c : cases) {
        // A new record for each case, so a width left by an earlier case cannot satisfy a later
        // one.
        auto a = apply({c.arg});
        Dynamic v = read(a, c.field);
        // The kind is compared separately: a version must stay the text "3", while a width must be
        // a number.
        EXPECT_EQ(v.kind(), c.expected.kind()) << c.arg;
        EXPECT_TRUE(v == c.expected || (v.isNull() && c.expected.isNull())) << c.arg << " gave " << v.toString().str();
    }
}

TEST_F(SystemArgumentsTest, KeysRepeatsAndParameters) {
    auto attributes = rt::make<rt::Anon>();
    auto parameters = rt::make<rt::Anon>();
    // Set before parsing, to show that a parameter already in the record wins over "foo=bar" from
    // the arguments.
    parameters->set("foo", "kept");
    attributes->set("parameters", parameters);
    attributes->set("context", rt::make<rt::Anon>());
    System::setArguments_({"--window-width=1", "--window-width=2", "foo=bar", "baz=1", "=x", "-v", "--window-nope=1",
                           "--window-WIDTH=5"});
    System::parseArguments_(Dynamic(attributes));
    // A repeated window option is overwritten by its last occurrence, unlike a preset parameter.
    EXPECT_EQ(attributes->get("width").toInt(), 2);
    EXPECT_EQ(parameters->get("foo").toString(), "kept");
    EXPECT_EQ(parameters->get("baz").toString(), "1");
    EXPECT_FALSE(parameters->has(""));
    // Only foo and baz: the unknown window options do not fall through into the parameters either.
    EXPECT_EQ(parameters->size(), 2);
    // Only width, parameters and context: unknown and differently cased keys set nothing.
    EXPECT_EQ(attributes->size(), 3);
}

TEST_F(SystemArgumentsTest, NothingToApplyLeavesTheRecordUntouched) {
    for (std::vector<rt::String> args : {std::vector<rt::String>{}, std::vector<rt::String>{"-v", "plain", "=x"}}) {
        // Starts without sub-records, so a size of 0 also proves that parsing did not create empty
        // ones.
        auto attributes = rt::make<rt::Anon>();
        System::setArguments_(args);
        System::parseArguments_(Dynamic(attributes));
        EXPECT_EQ(attributes->size(), 0);
    }
    auto attributes = rt::make<rt::Anon>();
    // One usable pair is enough to create both sub-records, although nothing is put into "context"
    // here.
    System::setArguments_({"k=v"});
    System::parseArguments_(Dynamic(attributes));
    EXPECT_TRUE(attributes->has("parameters"));
    EXPECT_TRUE(attributes->has("context"));
}

// Every argument that neither the parser nor the log reads gets one line naming it and what it takes;
// the values are applied as before.
TEST_F(SystemArgumentsTest, UnreadArgumentsAreWarnedAbout) {
    const std::string help = " (--help lists the options the player reads)";
    struct Case {
        std::vector<rt::String> args;
        // Expected in the order of the arguments that cause them.
        std::vector<std::string> warnings;
    };
    // The first case lists accepted forms, including a quoted renderer name, free version text and
    // a number after a space. "foo=bar" is warned about even though the parser stores it as a
    // parameter. An option without "=" takes the next word as its suggested value, so "cairo"
    // appears in the hint and gets no warning of its own; with no word following, the hint says
    // VALUE.
    const Case cases[] = {
        {{"-v", "-verbose", "--window-width=1024", "--window-renderer=cairo", "--window-render-type=\"opengl\"",
          "--window-fullscreen=false", "--window-background=0xFF0000", "--window-background=null",
          "--window-background=", "--window-renderer-version=3.1 beta", "--window-x= -20"},
         {}},
        {{"--frobnicate"}, {"Unknown option --frobnicate" + help}},
        {{"--frobnicate=1", "foo=bar", "=x", "cairo"},
         {"Unknown option --frobnicate" + help, "Unknown option foo" + help, "Unknown option =x" + help,
          "Unknown option cairo" + help}},
        {{"--window-rendrer=cairo", "--window-WIDTH=5"},
         {"Unknown option --window-rendrer" + help, "Unknown option --window-WIDTH" + help}},
        {{"--window-renderer=bogus", "--window-renderer=Cairo", "--window-renderer="},
         {"--window-renderer takes opengl or cairo, not \"bogus\"", "--window-renderer takes opengl or cairo, not \"Cairo\"",
          "--window-renderer takes opengl or cairo, not \"\""}},
        {{"--window-renderer", "cairo", "-v"},
         {"--window-renderer takes opengl or cairo, written with \"=\": --window-renderer=cairo"}},
        {{"--window-vsync"}, {"--window-vsync takes true or false, written with \"=\": --window-vsync=VALUE"}},
        {{"--window-fullscreen=yes", "--window-width=800px", "--window-height=abc", "--window-background=red"},
         {"--window-fullscreen takes true or false, not \"yes\"", "--window-width takes a whole number, not \"800px\"",
          "--window-height takes a whole number, not \"abc\"",
          "--window-background takes a colour number such as 0xRRGGBB, or null, not \"red\""}},
    };
    for (const Case& c : cases) {
        // Warnings need only the stored list; no parse has to come first.
        System::setArguments_(c.args);
        std::vector<std::string> warnings;
        for (const rt::String& w : System::argumentWarnings_()) warnings.push_back(w.str());
        // The first argument labels a failure, so each case must hold at least one.
        EXPECT_EQ(warnings, c.warnings) << c.args.front().str();
    }
    // What was read is applied all the same.
    auto a = apply({"--window-fullscreen=yes", "--window-width=800px"});
    // A value can be warned about and still be applied: "yes" becomes false here, and "800px"
    // becomes 800 below.
    EXPECT_EQ(read(a, "fullscreen"), Dynamic(false));
    EXPECT_EQ(read(a, "width").toInt(), 800);
}

// The help names every option the parser reads, each with what it takes.
TEST_F(SystemArgumentsTest, HelpNamesEveryOption) {
    std::string help = System::argumentHelp_();
    // Matched as substrings with the "--window-" prefix in front. The trailing "=" matters:
    // without it, "depth" would already be found in "depth-buffer". Entries ending in "=" check
    // only the name, the others also the kind of value.
    for (const char* key : {"allow-high-dpi=true|false", "always-on-top=", "antialiasing=N", "background=0xRRGGBB|null",
                            "borderless=", "colorDepth=N", "depth=", "depth-buffer=", "fullscreen=true|false",
                            "hardware=", "height=N", "hidden=", "maximized=", "minimized=", "render-type=",
                            "renderer=opengl|cairo", "render-version=", "renderer-version=TEXT", "resizable=", "stencil=",
                            "stencil-buffer=", "vsync=", "width=N", "x=N", "y=N"})
        EXPECT_NE(help.find(std::string("--window-") + key), std::string::npos) << key;
}

}  // namespace
}  // namespace plat::system
