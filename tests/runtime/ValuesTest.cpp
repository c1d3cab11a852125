/*
 * Sets the rules for the runtime's basic values: String, which indexes UTF-8 text in UTF-16 units,
 * the containers Anon and Array, Dynamic, which can hold these and plain numbers, and Thrown,
 * which carries a Dynamic through an exception. Two rules recur: null differs from empty and from
 * zero, and a text behaves the same however it was made. Copies share counted objects, so the
 * sharing tests compare reference counts or change one copy and read the other.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/Anon.h"
#include "runtime/Array.h"
#include "runtime/Thrown.h"

namespace {

using rt::Dynamic;
using rt::String;

TEST(StringTest, CountsUtf16Units) {
    String ascii("abc");
    String e("\xC3\xA9");                // U+00E9
    String clef("\xF0\x9D\x84\x9E");     // U+1D11E, outside the BMP
    EXPECT_EQ(ascii.length(), 3);
    EXPECT_EQ(e.length(), 1);
    EXPECT_EQ(clef.length(), 2);
    // 0x1D11E - 0x10000 = 0xD11E; its upper ten bits, 0x34, give 0xD834 and its lower ten, 0x11E,
    // give 0xDD1E.
    EXPECT_EQ(clef.charCodeAt(0), 0xD834);
    EXPECT_EQ(clef.charCodeAt(1), 0xDD1E);
    // Past the end the answer is -1, which cannot be mistaken for a UTF-16 unit.
    EXPECT_EQ(clef.charCodeAt(2), -1);
    EXPECT_EQ(String::fromUtf16(clef.toUtf16()), clef);
    String mixed = String("a") + clef + String("b");
    // Indexes count units, not bytes: a is unit 0 and the clef takes 1 and 2, so b is at 3
    // although its byte offset is 5.
    EXPECT_EQ(mixed.indexOf(String("b")), 3);
    EXPECT_EQ(mixed.substring(1, 3), clef);
    EXPECT_EQ(mixed.substr(3), String("b"));
}

TEST(StringTest, NullIsNotEmpty) {
    String null;
    String empty("");
    EXPECT_TRUE(null.isNull());
    EXPECT_FALSE(empty.isNull());
    EXPECT_NE(null, empty);
    // A null char pointer makes a null String, not an empty one, and a null String stays null
    // inside a Dynamic.
    EXPECT_EQ(String(static_cast<const char*>(nullptr)), null);
    EXPECT_EQ(Dynamic(null).isNull(), true);
}

TEST(StringTest, InvalidUtf8BecomesReplacementCharacters) {
    // The literal is split because b would otherwise be read as another hex digit of the escape.
    // \xFF cannot occur in UTF-8 and the final \xC3 lacks its second byte; each becomes one
    // U+FFFD, which makes four units.
    String s(std::string_view("a\xFF" "b\xC3", 4));
    EXPECT_EQ(s.view(), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
    EXPECT_EQ(s.length(), 4);
}

TEST(StringTest, AsciiWrittenInPlaceIndexesAsText) {
    // The writer fills exactly the room it asked for and adds no terminator of its own.
    String s = String::ascii(3, [](char* p) { p[0] = 'a', p[1] = 'b', p[2] = 'c'; });
    EXPECT_EQ(s, String("abc"));
    EXPECT_EQ(s.length(), 3);
    EXPECT_EQ(s.charCodeAt(2), 'c');
    EXPECT_EQ(std::string(s.c_str()), "abc");  // terminated
    String empty = String::ascii(0, [](char*) {});
    EXPECT_FALSE(empty.isNull());
    EXPECT_EQ(empty, String(""));
}

// Text written through growing room reads as the same bytes given whole: ASCII, valid UTF-8 with its
// UTF-16 length, and invalid bytes repaired; a writer that wrote less than its last room, or nothing.
TEST(StringTest, WrittenInGrowingRoomReadsAsTheSameBytes) {
    const std::string_view texts[] = {"plain text", "h\xC3\xA9 \xF0\x9F\x98\x80!", "a\xFF" "b\xC3", ""};
    for (std::string_view text : texts) {
        // Steps of 1 and 3 cut multi-byte characters between two calls of grow, so the text can be
        // judged only once it is complete; 64 writes each text in one piece.
        for (size_t step : {size_t(1), size_t(3), size_t(64)}) {
            SCOPED_TRACE(std::string(text) + " in steps of " + std::to_string(step));
            String s = String::written([&](const std::function<char*(size_t)>& grow) {
                char* room = grow(0);
                for (size_t at = 0; at < text.size(); at += step) {
                    size_t n = std::min(step, text.size() - at);
                    // The room may move when it grows, so the pointer is taken anew each time.
                    // Only the new piece is copied, so earlier bytes must survive the growth.
                    room = grow(at + step + 5);  // more room than is written
                    std::memcpy(room + at, text.data() + at, n);
                }
                // This count, not the size of the last room, decides the length.
                return text.size();
            });
            String whole(text);
            EXPECT_EQ(s, whole);
            EXPECT_EQ(s.length(), whole.length());
            EXPECT_EQ(s.isAscii(), whole.isAscii());
            EXPECT_EQ(std::string(s.c_str()), std::string(whole.view()));  // terminated
        }
    }
    // A writer that never asks for room and reports zero bytes makes an empty String, not a null
    // one.
    EXPECT_FALSE(String::written([](const std::function<char*(size_t)>&) { return size_t(0); }).isNull());
}

// Short ASCII text is kept inside the String itself, longer or non-ASCII text in a counted block. Every
// way of making a text gives it the same form, so strings of one text compare, hash and identify alike
// at either side of the boundary, and copies, moves and Dynamic values keep their bytes.
TEST(StringTest, ShortTextInPlaceAndCountedTextAgree) {
    struct Case {
        std::string_view text;
        // Counted in UTF-16 units: the last case has 6 bytes but 1 + 2 + 1 = 4 units.
        int32_t length;
        bool ascii;
    } cases[] = {
        {"", 0, true},
        {"a", 1, true},
        {"abcdef", 6, true},             // the longest text kept in place
        {"abcdefg", 7, true},            // the shortest ASCII text counted
        {"abcdefghijklmnopqrstuvwxyz", 26, true},
        {"\xC3\xA9", 1, false},          // short but not ASCII
        {"a\xF0\x9F\x98\x80" "b", 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        std::string owned(c.text);
        // The same text made every way the String type offers.
        std::vector<String> made = {
            String(c.text),
            String(owned.c_str()),
            String::fromUtf16(String(c.text).toUtf16()),
            String::concat({c.text.substr(0, c.text.size() / 2), c.text.substr(c.text.size() / 2)}),
            (String("<") + String(c.text) + String(">")).substring(1, c.length + 1),
            String(std::string(c.text) + "xyzxyzxyz").substr(0, c.length),
            String::written([&](const std::function<char*(size_t)>& grow) {
                std::memcpy(grow(c.text.size() + 9), c.text.data(), c.text.size());
                return c.text.size();
            }),
        };
        if (c.ascii) {
            made.push_back(String::ascii(c.text.size(), [&](char* p) { std::memcpy(p, c.text.data(), c.text.size()); }));
            made.push_back(String(std::string(c.text)).toLowerCase());
        }
        for (size_t i = 0; i < made.size(); ++i) {
            SCOPED_TRACE("way " + std::to_string(i));
            const String& s = made[i];
            EXPECT_EQ(s.view(), c.text);
            EXPECT_EQ(std::string(s.c_str()), owned);  // terminated
            EXPECT_EQ(s.length(), c.length);
            EXPECT_EQ(s.isAscii(), c.ascii);
            EXPECT_EQ(s.empty(), c.text.empty());
            EXPECT_EQ(s, made[0]);
            EXPECT_FALSE(s < made[0] || made[0] < s);
            EXPECT_EQ(std::hash<String>()(s), std::hash<String>()(made[0]));
            // One text, one form: short ASCII text is the same in-place value however it was made.
            if (c.ascii && c.text.size() <= String::kInlineMax) {
                EXPECT_EQ(s.identity(), made[0].identity());
            }
        }
        if (c.ascii && c.text.size() > String::kInlineMax) {
            // Two counted texts made separately have blocks of their own, so they are equal but
            // not identical.
            EXPECT_NE(made[0].identity(), String(c.text).identity());
        }

        String copy = made[0];
        String moved = std::move(copy);
        // The source of a move is left null. That is a rule of this type, not something C++
        // promises for moves in general.
        EXPECT_TRUE(copy.isNull());
        EXPECT_EQ(moved.view(), c.text);
        // Assignment to itself, by copy and then by move, must keep the text; releasing the old
        // block before taking the new one would lose it.
        String& self = moved;
        moved = self;
        EXPECT_EQ(moved.view(), c.text);
        moved = std::move(self);
        EXPECT_EQ(moved.view(), c.text);
        made.clear();  // the copies outlive the originals
        EXPECT_EQ(moved.view(), c.text);

        Dynamic d(moved);
        Dynamic e = d;
        Dynamic f(String(c.text));
        EXPECT_EQ(d.stringView(), c.text);
        EXPECT_EQ(e.asString(), moved);
        EXPECT_EQ(f, d);
        Dynamic g = std::move(e);
        // d gives up its share of the text for an int and takes it back from g, so the assignments
        // cross between kinds in both directions.
        d = Dynamic(1);
        d = g;
        Dynamic& same = d;
        d = same;  // assigned to itself
        EXPECT_EQ(d.toString().view(), c.text);
        EXPECT_EQ(g.stringView(), c.text);
        EXPECT_EQ(Dynamic(std::move(moved)).stringView(), c.text);
    }
    // A value that is not a string has an empty view; no conversion to "1" takes place.
    EXPECT_TRUE(Dynamic(1).stringView().empty());
}

// Joining and cutting across the in-place boundary gives the text, not its neighbours.
TEST(StringTest, ConcatenationAndCutsCrossTheInPlaceBoundary) {
    // Both parts fit in place, but the joined 3 + 4 = 7 bytes are one more than the six that do.
    // Cutting 0 to 6 from the result leads back to the in-place form.
    String abc("abc"), defg("defg");
    String joined = abc + defg;
    EXPECT_EQ(joined, String("abcdefg"));
    EXPECT_EQ(joined.length(), 7);
    EXPECT_EQ(joined.substring(0, 6), String("abcdef"));
    EXPECT_EQ(joined.substr(6), String("g"));
    EXPECT_EQ(joined.indexOf(String("fg")), 5);
    EXPECT_EQ(joined.charCodeAt(6), 'g');
    EXPECT_EQ(joined.charCodeAt(7), -1);
    EXPECT_EQ(abc + String("def"), String("abcdef"));
    EXPECT_EQ((abc + String("def")).charCodeAt(5), 'f');
    // Five bytes would be short enough, but the text is not ASCII, so it is counted; its length is
    // 3 + 1 units.
    EXPECT_EQ((abc + String("\xC3\xA9")).length(), 4);
    auto parts = String("ab,cdefghij,k").split(String(","));
    ASSERT_EQ(parts.size(), 3u);
    // The middle piece has eight characters and is counted, while its neighbours are kept in
    // place.
    EXPECT_EQ(parts[1], String("cdefghij"));
    EXPECT_EQ(parts[2].view(), "k");
    EXPECT_EQ(String("AbCdEf").toLowerCase(), String("abcdef"));
    EXPECT_EQ(String("abcdefg").toUpperCase(), String("ABCDEFG"));
    EXPECT_NE(String("abcdef"), String("abcdeg"));
    // A prefix sorts before the longer text, even with the two in different forms.
    EXPECT_TRUE(String("abcdef") < String("abcdefg"));
}

TEST(StringTest, Split) {
    auto parts = String("a,b,,c").split(String(","));
    ASSERT_EQ(parts.size(), 4u);
    // Two separators in a row yield an empty piece, which is kept and is not null.
    EXPECT_EQ(parts[2], String(""));
    EXPECT_EQ(parts[3], String("c"));
}

TEST(AnonTest, AbsentFieldDiffersFromNullField) {
    auto withNull = rt::make<rt::Anon>();
    withNull->set(String("x"), Dynamic());
    auto without = rt::make<rt::Anon>();
    EXPECT_TRUE(withNull->has("x"));
    EXPECT_FALSE(without->has("x"));
    // The value alone reads as null here, so presence has to be asked with has().
    EXPECT_TRUE(withNull->get("x").isNull());
}

TEST(AnonTest, KeepsInsertionOrder) {
    auto o = rt::make<rt::Anon>();
    // Setting b again replaces the value where it stands: the size stays 2 and b stays first.
    o->set(String("b"), 1).set(String("a"), 2).set(String("b"), 3);
    ASSERT_EQ(o->size(), 2);
    EXPECT_EQ(o->fields()[0].name, String("b"));
    EXPECT_EQ(o->fields()[0].value.asInt(), 3);
}

// The name index takes over from the scan at some size, grows, and is made ahead by reserve: every way
// there keeps each field findable, in insertion order, through overwrites and removals.
TEST(AnonTest, ManyFieldsStayFindableThroughChanges) {
    // In turn: a reserve of nothing, one that covers the 200 fields ahead, one made after five
    // fields and later outgrown, and one smaller than the number of fields already there.
    const std::pair<size_t, size_t> setups[] = {{0, 0}, {0, 300}, {5, 20}, {3, 2}};  // (fields before reserve, reserve)
    for (auto [before, reserved] : setups) {
        auto o = rt::make<rt::Anon>();
        for (size_t i = 0; i < 200; ++i) {
            if (i == before) o->reserve(reserved);
            o->set(String(std::to_string(i)), static_cast<int32_t>(i));
        }
        // Removal closes the gap: field 4 moves to position 3 and later fields shift by one, so an
        // index that kept old positions would fail the checks below. One removed and one new field
        // leave the size at 200.
        EXPECT_TRUE(o->remove("3"));
        EXPECT_FALSE(o->remove("3"));
        o->set(String("199"), -1);
        o->set(String("new"), 7);
        ASSERT_EQ(o->size(), 200);
        EXPECT_FALSE(o->has("3"));
        EXPECT_EQ(o->get("199").asInt(), -1);
        EXPECT_EQ(o->get("new").asInt(), 7);
        EXPECT_EQ(o->fields()[3].name, String("4"));
        for (size_t i = 4; i < 199; ++i) ASSERT_EQ(o->get(std::to_string(i)).asInt(), static_cast<int32_t>(i)) << before;
    }
}

TEST(ArrayTest, SetGrowsWithNulls) {
    auto a = rt::make<rt::Array>();
    a->set(2, 7);
    // A negative index is ignored: the length stays 3 and the 9 appears nowhere.
    a->set(-1, 9);
    ASSERT_EQ(a->length(), 3);
    EXPECT_TRUE(a->get(0).isNull());
    EXPECT_TRUE(a->get(5).isNull());
    EXPECT_EQ(a->toString(), String("[null,null,7]"));
}

TEST(DynamicTest, Conversions) {
    struct Case {
        Dynamic v;
        double number;
        int32_t integer;
        bool truth;
        const char* text;
    };
    // Strings convert by their leading number, so "  -1.5e1x" gives -15, and "abc" gives 0 while
    // still being true. toInt clamps: 3e9 becomes 2147483647, though toNumber keeps it.
    const Case cases[] = {
        {Dynamic(), 0, 0, false, "null"},
        {Dynamic(true), 1, 1, true, "true"},
        {Dynamic(3), 3, 3, true, "3"},
        {Dynamic(-2.7), -2.7, -2, true, "-2.7"},
        {Dynamic(0.0), 0, 0, false, "0"},
        {Dynamic("42abc"), 42, 42, true, "42abc"},
        {Dynamic("  -1.5e1x"), -15, -1, true, "  -1.5e1x"},
        {Dynamic("abc"), 0, 0, true, "abc"},
        {Dynamic(3e9), 3e9, 2147483647, true, "3000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.v.toNumber(), c.number);
        EXPECT_EQ(c.v.toInt(), c.integer);
        EXPECT_EQ(c.v.toBool(), c.truth);
        EXPECT_EQ(c.v.toString(), String(c.text));
    }
    // NaN is checked apart from the table, whose number comparison it would fail since it does not
    // equal itself. Unlike 0, it counts as true.
    EXPECT_TRUE(Dynamic(NAN).toBool());
    EXPECT_EQ(Dynamic(NAN).toInt(), 0);
}

TEST(DynamicTest, Equality) {
    auto o = rt::make<rt::Anon>();
    // Ints, doubles and bools compare by numeric value; text does not equal a number, and null
    // does not equal 0.
    EXPECT_EQ(Dynamic(1), Dynamic(1.0));
    EXPECT_EQ(Dynamic(true), Dynamic(1));
    EXPECT_NE(Dynamic(1), Dynamic("1"));
    EXPECT_EQ(Dynamic("a"), Dynamic(String("a")));
    EXPECT_NE(Dynamic(NAN), Dynamic(NAN));
    EXPECT_EQ(Dynamic(), Dynamic());
    EXPECT_NE(Dynamic(), Dynamic(0));
    EXPECT_EQ(Dynamic(o), Dynamic(o));
    // Objects are equal by identity, so two empty ones still differ.
    EXPECT_NE(Dynamic(o), Dynamic(rt::make<rt::Anon>()));
}

TEST(DynamicTest, CopiesShareObjectsAndStrings) {
    auto a = rt::make<rt::Array>();
    {
        Dynamic d(a);
        Dynamic e = d;
        // The three references are a, d and e; a alone remains after the scope.
        EXPECT_EQ(a->refCount_(), 3);
        EXPECT_EQ(e.asArray(), a.get());
    }
    EXPECT_EQ(a->refCount_(), 1);
    Dynamic s(String("text"));
    Dynamic t = s;
    s = Dynamic(1);
    // Giving s another value releases only its own share of the text.
    EXPECT_EQ(t.asString(), String("text"));
}

TEST(ThrownTest, CarriesAnyValue) {
    try {
        rt::throwValue(Dynamic(12));
    } catch (const rt::Thrown& t) {
        // what() gives the text form of the value, while value() keeps the int itself.
        EXPECT_STREQ(t.what(), "12");
        EXPECT_EQ(t.value().asInt(), 12);
    }
}

}  // namespace
