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
        attributes->set("parameters", rt::make<rt::Anon>());
        attributes->set("context", rt::make<rt::Anon>());
        System::setArguments_(std::move(args));
        System::parseArguments_(Dynamic(attributes));
        return attributes;
    }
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
        auto a = apply({c.arg});
        Dynamic v = read(a, c.field);
        EXPECT_EQ(v.kind(), c.expected.kind()) << c.arg;
        EXPECT_TRUE(v == c.expected || (v.isNull() && c.expected.isNull())) << c.arg << " gave " << v.toString().str();
    }
}

TEST_F(SystemArgumentsTest, KeysRepeatsAndParameters) {
    auto attributes = rt::make<rt::Anon>();
    auto parameters = rt::make<rt::Anon>();
    parameters->set("foo", "kept");
    attributes->set("parameters", parameters);
    attributes->set("context", rt::make<rt::Anon>());
    System::setArguments_({"--window-width=1", "--window-width=2", "foo=bar", "baz=1", "=x", "-v", "--window-nope=1",
                           "--window-WIDTH=5"});
    System::parseArguments_(Dynamic(attributes));
    EXPECT_EQ(attributes->get("width").toInt(), 2);
    EXPECT_EQ(parameters->get("foo").toString(), "kept");
    EXPECT_EQ(parameters->get("baz").toString(), "1");
    EXPECT_FALSE(parameters->has(""));
    EXPECT_EQ(parameters->size(), 2);
    // Only width, parameters and context: unknown and differently cased keys set nothing.
    EXPECT_EQ(attributes->size(), 3);
}

TEST_F(SystemArgumentsTest, NothingToApplyLeavesTheRecordUntouched) {
    for (std::vector<rt::String> args : {std::vector<rt::String>{}, std::vector<rt::String>{"-v", "plain", "=x"}}) {
        auto attributes = rt::make<rt::Anon>();
        System::setArguments_(args);
        System::parseArguments_(Dynamic(attributes));
        EXPECT_EQ(attributes->size(), 0);
    }
    auto attributes = rt::make<rt::Anon>();
    System::setArguments_({"k=v"});
    System::parseArguments_(Dynamic(attributes));
    EXPECT_TRUE(attributes->has("parameters"));
    EXPECT_TRUE(attributes->has("context"));
}

}  // namespace
}  // namespace plat::system
