/*
 * Pins down the JSON reader and writer: which runtime value each kind of text becomes, the wording
 * and position of errors, the nesting limit, and what is written back. Text goes through
 * Json::parse into a Dynamic, which the tests open with asAnon or asArray, or hand to stringify
 * for a round trip. Failures arrive as rt::Thrown, so the error tests catch it and compare what().
 * The last test drives parseDom and fromDom and holds them against parse on the same texts.
 */
#include <gtest/gtest.h>

#include <simdjson.h>

#include <cmath>
#include <string>

#include "runtime/Anon.h"
#include "runtime/Array.h"
#include "runtime/Json.h"
#include "runtime/Thrown.h"

namespace {

using rt::Dynamic;
using rt::String;

TEST(JsonTest, ReadsKindsOfValue) {
    Dynamic d = rt::Json::parse(R"({"a":1,"b":1.5,"c":[true,null],"d":"\u00e9","e":{},"f":-5000000000})");
    // A bare pointer to the object that d holds, so d has to stay in scope for as long as o is
    // used.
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
    // Passing true makes sure that the expected false comes from the document and not from the
    // argument.
    EXPECT_EQ(rt::Json::parse("false").asBool(true), false);
}

TEST(JsonTest, MalformedTextThrowsWithItsLineAndColumn) {
    const char* bad[] = {"",      "{",    "{\"a\":}", "[1,]",   "[1] 2",  "{\"a\" 1}", "nul",
                         "[\"\\x\"]", "01",   "[1,2",    "-",      "[00000000000000000000000]",
                         "[1, 123456789012345678901234567890 x]", "123456789012345678901234567890 x"};
    for (const char* text : bad) {
        try {
            rt::Json::parse(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const rt::Thrown& t) {
            // With start position 0, rfind can match only at index 0, so this is a prefix test.
            EXPECT_EQ(std::string(t.what()).rfind("Invalid JSON at line 1, column ", 0), 0u) << t.what();
        }
    }
}

// Where the fault is, counted in lines and columns (bytes) from 1 and shifted to the source's own lines,
// with the source's name; the reader's own words follow.
TEST(JsonTest, ErrorsNameTheSourceLineAndColumn) {
    const std::string structure =
        ": The JSON document has an improper structure: missing or superfluous commas, braces, missing keys, etc.";
    struct Case {
        std::string text;
        rt::Json::Source source;
        std::string error;
    };
    // An unclosed string is reported at its opening quote: on the second line of the first text a
    // space, the quoted b and a colon fill columns 1 to 5, so the quote stands at 6. A structural
    // error is reported at the unexpected token, like the x at column 7 after a five-byte string
    // and a space. CR LF counts as one line break: the 3 is on the text's second line, which is 11
    // when the source starts at 10.
    const Case cases[] = {
        {"{\"a\":1,\n \"b\":\"open", {}, "Invalid JSON at line 2, column 6: A string is opened, but never closed."},
        {"{\"0\":\"dawn\",\"16\":\"no", {"data/x.dat", 2},
         "Invalid JSON in data/x.dat at line 2, column 18: A string is opened, but never closed."},
        {"[1,\n2,\n\"a\\\"\" x]", {"f.json"}, "Invalid JSON in f.json at line 3, column 7" + structure},
        {"[1,\r\n2 3]", {"f.json", 10}, "Invalid JSON in f.json at line 11, column 3" + structure},
        {"\n\n" + std::string(1025, '['), {"deep.json"},
         "Invalid JSON in deep.json at line 3, column 1025: arrays and objects nested deeper than 1024 levels"},
        {"", {"empty.json", 7}, "Invalid JSON in empty.json at line 7, column 1: Empty: no JSON found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            rt::Json::parse(c.text, c.source);
            ADD_FAILURE() << "accepted";
        } catch (const rt::Thrown& t) {
            EXPECT_EQ(std::string(t.what()), c.error);
        }
    }
}

// Integers past 64 bits are numbers too: they read as the nearest double, and what they write reads back.
TEST(JsonTest, IntegersPastSixtyFourBits) {
    // 18446744073709551616 is 2^64, one more than the largest unsigned 64-bit integer.
    Dynamic read = rt::Json::parse("[44444444444444442624, -123456789012345678901234567890 ,{\"k\":18446744073709551616}]");
    rt::Array* a = read.asArray();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->get(0).asDouble(), 44444444444444442624.0);
    EXPECT_EQ(a->get(1).asDouble(), -123456789012345678901234567890.0);
    EXPECT_EQ(a->get(2).asAnon()->get("k").asDouble(), 18446744073709551616.0);
    EXPECT_EQ(rt::Json::parse(" 44444444444444442624\n").asDouble(), 44444444444444442624.0);
    String written = rt::Json::stringify(Dynamic(a));
    // Only the second writing is compared with the first, so the digits chosen for a large double
    // are left open; they must parse to a value that writes the same way again.
    EXPECT_EQ(rt::Json::stringify(rt::Json::parse(written.view())), written);
}

TEST(JsonTest, WritesBackWhatItRead) {
    // The round trip can be exact because the text already has the writer's form: no spaces, and
    // keys in the order they are read.
    const char* text = R"({"a":1,"b":[1.5,"x\"y",null,true],"c":{"d":-0.25}})";
    EXPECT_EQ(rt::Json::stringify(rt::Json::parse(text)), String(text));
    auto o = rt::make<rt::Anon>();
    // JSON has no NaN, so it is written as null. The line break in t is written as a backslash and
    // an n.
    o->set(String("n"), NAN).set(String("t"), String("a\nb"));
    EXPECT_EQ(rt::Json::stringify(o), String(R"({"n":null,"t":"a\nb"})"));
    // The second argument is the indent of one level and is repeated by depth: two spaces before
    // the 1, four before the key a.
    EXPECT_EQ(rt::Json::stringify(rt::Json::parse("[1,{\"a\":2}]"), "  "), String("[\n  1,\n  {\n    \"a\": 2\n  }\n]"));
}

// Nesting past the limit is refused with the depth named, whichever reader meets it: balanced text
// (the DOM parser), unclosed text and text the DOM cannot hold (the on-demand walk).
TEST(JsonTest, DeepNestingIsRefusedNamingTheDepth) {
    // Puts n opening brackets before inner, and n closing ones after it only when closed is set,
    // so depth and completeness vary independently.
    auto arrays = [](size_t n, std::string_view inner, bool closed) {
        return std::string(n, '[') + std::string(inner) + (closed ? std::string(n, ']') : "");
    };
    // Nests n objects under the key k around the number 1: objects(2) gives {"k":{"k":1}}.
    auto objects = [](size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i) s += "{\"k\":";
        return s + "1" + std::string(n, '}');
    };
    const std::string deep[] = {arrays(1025, "", true),     arrays(1025, "", false),      arrays(10000, "", true),
                                arrays(10000, "", false),   arrays(1000000, "", true),    arrays(1000000, "", false),
                                arrays(1025, "1e400", true), arrays(5000, "\"\\ud800\"", false), objects(1025),
                                objects(100000)};
    for (const std::string& text : deep) {
        try {
            rt::Json::parse(text);
            ADD_FAILURE() << "accepted " << text.size() << " bytes";
        } catch (const rt::Thrown& t) {
            std::string what = t.what();
            EXPECT_EQ(what.rfind("Invalid JSON at line 1, column ", 0), 0u) << what;
            EXPECT_NE(what.find("nested deeper than 1024 levels"), std::string::npos) << what;
        }
    }
    // The limit itself is read, on both paths, and written back.
    for (const std::string& text : {arrays(1024, "", true), arrays(1024, "1e400", true), objects(1024)}) {
        Dynamic d = rt::Json::parse(text);
        int depth = 0;
        // Steps into the first element or the field k until the value is no longer an object. The
        // innermost number ends the walk, or the null that get(0) gives for an empty array. d
        // keeps the whole tree alive while v is reassigned.
        for (Dynamic v = d; v.isObject(); ++depth) v = v.asArray() ? v.asArray()->get(0) : v.asAnon()->get("k");
        EXPECT_EQ(depth, 1024);
        EXPECT_FALSE(rt::Json::stringify(d).isNull());
    }
}

// What JavaScript's JSON.parse gives: numbers past the double range are infinities, a surrogate escape
// without its pair is a character of its own (U+FFFD here, as UTF-8 has no form for it).
TEST(JsonTest, OutOfRangeNumbersAndLoneSurrogates) {
    const std::string fffd = "\xEF\xBF\xBD";
    // 2e308 is just above the largest double, about 1.798e308, and the last number is about
    // 1.2e329. 1E-400 is below the smallest subnormal, about 4.9e-324, and so reads as 0.
    Dynamic read = rt::Json::parse("[1e400, -1e400, 1E-400, 2e308, 123456789012345678901234567890e300]");
    rt::Array* a = read.asArray();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->get(0).asDouble(), INFINITY);
    EXPECT_EQ(a->get(1).asDouble(), -INFINITY);
    EXPECT_EQ(a->get(2).asDouble(), 0);
    EXPECT_EQ(a->get(3).asDouble(), INFINITY);
    EXPECT_EQ(a->get(4).asDouble(), INFINITY);
    EXPECT_EQ(rt::Json::parse(" -1e400 ").asDouble(), -INFINITY);

    const std::pair<const char*, std::string> strings[] = {
        {R"("\ud800")", fffd},
        {R"(["\udc00"])", fffd},
        {R"(["a\ud800\u0041b"])", "a" + fffd + "Ab"},
        {R"(["\ud83d\ude00\ud800\ud83d\ude00"])", "\xF0\x9F\x98\x80" + fffd + "\xF0\x9F\x98\x80"},
        {R"(["\ud800\\u", 1])", fffd + "\\u"},
        {R"({"\udbff":"\"\/\n"})", "\"/\n"},
    };
    for (const auto& [text, want] : strings) {
        Dynamic d = rt::Json::parse(text);
        // The texts come in three shapes: a bare string, an array with the string first, and an
        // object whose first field has it as value.
        String got = d.isString() ? d.asString() : d.asArray() ? d.asArray()->get(0).asString() : d.asAnon()->fields()[0].value.asString();
        EXPECT_EQ(got.view(), want) << text;
    }
    // Field names are repaired in the same way as string values.
    EXPECT_EQ(rt::Json::parse(R"({"\udbff":1})").asAnon()->fields()[0].name.view(), fffd);

    const char* bad[] = {"1e400 x", R"("\ud800" x)", R"(["\ud800\x"])", R"(["\ud800", 1e400 x])", R"(["\ud800\u12"])", "[1e400,]"};
    for (const char* text : bad) EXPECT_THROW(rt::Json::parse(text), rt::Thrown) << text;
}

// The DOM entry point reads what the DOM holds as parse() does, and leaves the rest to parse().
TEST(JsonTest, DomEntryPoint) {
    const char* text = R"({"a":[1,2.5,"s",{"b":null}],"c":true})";
    simdjson::dom::element root;
    ASSERT_TRUE(rt::Json::parseDom(text, root));
    EXPECT_EQ(rt::Json::stringify(rt::Json::fromDom(root)), String(text));
    EXPECT_EQ(rt::Json::stringify(rt::Json::fromDom(root["a"].value())), String(R"([1,2.5,"s",{"b":null}])"));
    // False covers two different cases: 1e400 is valid for parse() but not for the DOM, while the
    // text below is malformed. The caller learns which one it is by calling parse().
    EXPECT_FALSE(rt::Json::parseDom("[1e400]", root));
    EXPECT_FALSE(rt::Json::parseDom("[1,", root));
    // No text at all, a null view among it (a missing document reads as one), is no value for either.
    for (std::string_view none : {std::string_view(), std::string_view("")}) {
        EXPECT_FALSE(rt::Json::parseDom(none, root));
        EXPECT_THROW(rt::Json::parse(none), rt::Thrown);
    }
    // Too much depth is reported by throwing, not by returning false.
    EXPECT_THROW(rt::Json::parseDom(std::string(2000, '[') + std::string(2000, ']'), root), rt::Thrown);
    // At the depth limit and one past it (which the DOM itself holds), parseDom answers as parse() does.
    auto message = [](auto read) {
        try {
            read();
        } catch (const rt::Thrown& t) {
            return std::string(t.what());
        }
        return std::string("read");
    };
    const size_t limit = rt::Json::kMaxDepth;
    for (size_t n : {limit, limit + 1}) {
        for (bool inner : {false, true}) {
            // inner counts as 0 or 1 in the subtraction: with it set, an object replaces the
            // innermost array, and the depth stays n.
            std::string doc = std::string(n - inner, '[') + (inner ? "{\"k\":1}" : "") + std::string(n - inner, ']');
            SCOPED_TRACE(std::to_string(n) + (inner ? " with an object" : ""));
            std::string parsed = message([&] { rt::Json::parse(doc); });
            EXPECT_EQ(message([&] { rt::Json::parseDom(doc, root); }), parsed);
            // Without this, two readers that wrongly failed alike at the limit would still pass.
            EXPECT_EQ(parsed == "read", n == limit);
        }
    }
}

}  // namespace
