/*
 * Pins down the compact text form that ValueText writes for dynamic values, and how it reads that
 * form back. Most written values are built by parsing JSON, and the round trip compares both sides
 * as JSON again. Malformed text has to end in a thrown message that names the fault, in many cases
 * with the character and its position.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "plat/_internal/format/ValueText.h"
#include "runtime/Anon.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Json.h"
#include "runtime/Thrown.h"

namespace plat::_internal::format {
namespace {

using rt::Dynamic;

// The fallback text equals none of the expected messages, so input that is wrongly accepted fails
// the comparison.
std::string failure(std::string_view text) {
    try {
        ValueText::read(rt::String(text));
    } catch (const rt::Thrown& t) {
        return t.what();
    }
    return "(no error)";
}

std::string written(std::string_view json) { return ValueText::write(rt::Json::parse(json)).str(); }

TEST(ValueTextTest, WriterForms) {
    // In the first case "a" opens the array, "y5:" announces the five encoded characters of a%2Fb,
    // "n" is null, "R0" refers back to string 0 and "h" closes. Lengths count characters after
    // encoding. Keys and values share one string table: id is 0 and x is 1, so the second object
    // becomes R0R1.
    struct Case {
        const char* json;
        const char* text;
    } cases[] = {
        {R"(["a/b", null, "a/b"])", "ay5:a%2FbnR0h"},
        {"[1, null, null]", "ai1u2h"},
        {"[0, -7, 1.5, true, false, null]", "azi-7d1.5tfnh"},
        {R"(["a b~é"])", "ay14:a%20b%7E%C3%A9h"},
        {R"([{"id": "x", "size": 1}, {"id": "x"}])", "aoy2:idy1:xy4:sizei1goR0R1gh"},
        {"[]", "ah"},
    };
    for (const auto& c : cases) EXPECT_EQ(written(c.json), c.text) << c.json;
    // JSON has no notation for NaN or infinity, so these values are made directly.
    EXPECT_EQ(ValueText::write(Dynamic(std::nan(""))).str(), "k");
    EXPECT_EQ(ValueText::write(Dynamic(-HUGE_VAL)).str(), "m");
    auto fn = rt::make<rt::Function>([](rt::Args) { return Dynamic(); });
    auto list = rt::make<rt::Array>();
    list->push(Dynamic(fn));
    // The inner handler checks the message and rethrows, which lets the outer check confirm the
    // type.
    EXPECT_THROW(
        {
            try {
                ValueText::write(Dynamic(list));
            } catch (const rt::Thrown& t) {
                EXPECT_STREQ(t.what(), "Cannot serialize function");
                throw;
            }
        },
        rt::Thrown);
}

TEST(ValueTextTest, ReaderRoundTripsAndDecodes) {
    const char* json = R"([{"id":"img/a.png","type":"IMAGE","size":300,"preload":true},{"id":"b","type":"IMAGE"},null,null,2.25])";
    Dynamic back = ValueText::read(ValueText::write(rt::Json::parse(json)));
    EXPECT_EQ(rt::Json::stringify(back).str(), rt::Json::stringify(rt::Json::parse(json)).str());
    // "+" is a space, a short "%" stays, a non-ASCII character in the encoded text is "?", and
    // reading stops after the first value.
    EXPECT_EQ(ValueText::read(rt::String("y5:a+b%4")).asString().str(), "a b%4");
    // The length counts characters, not bytes: the two-byte é is one, and z is the second.
    EXPECT_EQ(ValueText::read(rt::String("y2:\xc3\xa9z")).asString().str(), "?z");
    EXPECT_EQ(ValueText::read(rt::String("i42xyz")).asInt(), 42);
    EXPECT_EQ(ValueText::read(rt::String("au3h")).asArray()->length(), 3);
}

TEST(ValueTextTest, BadInputFailsCleanly) {
    // Nesting stops at 512 levels: the openers at positions 0 to 511 are accepted and the next is
    // refused. Object keys are read as values too, so a run of "o" hits the same bound. At the end
    // of the text the reported character is empty.
    struct Case {
        std::string text;
        const char* message;
    } cases[] = {
        {"Q", "Invalid char Q at position 0"},
        {"", "Invalid char  at position 0"},
        {"R0", "Invalid string reference"},
        {"y5:ab", "Invalid string length"},
        {"y-1:a", "Invalid string length"},
        {"o", "Invalid object"},
        {"oi1ng", "Invalid object key"},
        {"au-1h", "Invalid char u at position 1"},
        {"au99999999999h", "Invalid char u at position 1"},
        {"aa", "Invalid char  at position 2"},
        {std::string(600, 'a'), "Invalid char a at position 512"},
        {std::string(600, 'o'), "Invalid char o at position 512"},
    };
    for (const auto& c : cases) EXPECT_EQ(failure(c.text), c.message) << c.text;
}

}  // namespace
}  // namespace plat::_internal::format
