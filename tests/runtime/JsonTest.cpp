#include <gtest/gtest.h>

#include <cmath>

#include "runtime/Anon.h"
#include "runtime/Array.h"
#include "runtime/Json.h"
#include "runtime/Thrown.h"

namespace {

using rt::Dynamic;
using rt::String;

TEST(JsonTest, ReadsKindsOfValue) {
    Dynamic d = rt::Json::parse(R"({"a":1,"b":1.5,"c":[true,null],"d":"\u00e9","e":{},"f":-5000000000})");
    rt::Anon* o = d.asAnon();
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->get("a").isInt());
    EXPECT_EQ(o->get("a").asInt(), 1);
    EXPECT_TRUE(o->get("b").isDouble());
    EXPECT_EQ(o->get("b").asDouble(), 1.5);
    rt::Array* c = o->get("c").asArray();
    ASSERT_TRUE(c);
    ASSERT_EQ(c->length(), 2);
    EXPECT_TRUE(c->get(0).asBool());
    EXPECT_TRUE(c->get(1).isNull());
    EXPECT_EQ(o->get("d").asString().length(), 1);
    EXPECT_EQ(o->get("e").asAnon()->size(), 0);
    EXPECT_TRUE(o->get("f").isDouble());
    EXPECT_EQ(o->fields()[3].name, String("d"));  // text order
}

TEST(JsonTest, ScalarDocuments) {
    EXPECT_EQ(rt::Json::parse("42").asInt(), 42);
    EXPECT_EQ(rt::Json::parse(" \"s\" ").asString(), String("s"));
    EXPECT_TRUE(rt::Json::parse("null").isNull());
    EXPECT_EQ(rt::Json::parse("false").asBool(true), false);
}

TEST(JsonTest, MalformedTextThrowsWithPosition) {
    const char* bad[] = {"",      "{",    "{\"a\":}", "[1,]",   "[1] 2",  "{\"a\" 1}", "nul",
                         "[\"\\x\"]", "01",   "[1,2",    "-",      "[00000000000000000000000]",
                         "[1, 123456789012345678901234567890 x]", "123456789012345678901234567890 x"};
    for (const char* text : bad) {
        try {
            rt::Json::parse(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const rt::Thrown& t) {
            EXPECT_NE(std::string(t.what()).find("position"), std::string::npos) << t.what();
        }
    }
}

// Integers past 64 bits are numbers too: they read as the nearest double, and what they write reads back.
TEST(JsonTest, IntegersPastSixtyFourBits) {
    Dynamic read = rt::Json::parse("[44444444444444442624, -123456789012345678901234567890 ,{\"k\":18446744073709551616}]");
    rt::Array* a = read.asArray();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->get(0).asDouble(), 44444444444444442624.0);
    EXPECT_EQ(a->get(1).asDouble(), -123456789012345678901234567890.0);
    EXPECT_EQ(a->get(2).asAnon()->get("k").asDouble(), 18446744073709551616.0);
    EXPECT_EQ(rt::Json::parse(" 44444444444444442624\n").asDouble(), 44444444444444442624.0);
    String written = rt::Json::stringify(Dynamic(a));
    EXPECT_EQ(rt::Json::stringify(rt::Json::parse(written.view())), written);
}

TEST(JsonTest, WritesBackWhatItRead) {
    const char* text = R"({"a":1,"b":[1.5,"x\"y",null,true],"c":{"d":-0.25}})";
    EXPECT_EQ(rt::Json::stringify(rt::Json::parse(text)), String(text));
    auto o = rt::make<rt::Anon>();
    o->set(String("n"), NAN).set(String("t"), String("a\nb"));
    EXPECT_EQ(rt::Json::stringify(o), String(R"({"n":null,"t":"a\nb"})"));
    EXPECT_EQ(rt::Json::stringify(rt::Json::parse("[1,{\"a\":2}]"), "  "), String("[\n  1,\n  {\n    \"a\": 2\n  }\n]"));
}

}  // namespace
