/*
 * Checks how a restrict string filters text. setRestrict keeps the string and its compiled Regex
 * in two variables owned by the caller, and restrictText then runs text through that Regex, a null
 * one letting the text pass unchanged. The first test sends a table of strings through both calls
 * and counts the warnings printed to stdout. The second follows one pair of variables through
 * null, empty, repeated and cleared strings.
 */
#include <gtest/gtest.h>

#include "kite/text/_internal/Restrict.h"

namespace kite::text::_internal {
namespace {

TEST(RestrictTest, KeepsOnlyTheAllowedCharacters) {
    struct Case {
        const char* restrict;
        const char* text;
        const char* kept;
        bool broken = false;
    };
    const Case cases[] = {
        {"0-9.", "v1.2-rc", "1.2"},
        {"a-f^c", "deadbeef cafe", "deadbeefafe"},
        {"^0-9", "R2-D2 unit", "R-D unit"},
        {"^aeiou^a", "banana split", ""},
        {"a-z^aeiou^e", "beetle", "btl"},  // e put back, but still declined
        {"A-Z^Q", "QUIZ q", "UIZ"},
        {"0-9\\-", "+1-800", "1-800"},
        {"a-z^", "x^y!", "x^y"},           // a last "^" is an ordinary character
        {"^^a", "a^b", "^"},               // the first "^" is ordinary, the second declines "a"
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9 ou", "\xC3\xA9t\xC3\xA9"},
        // Strings that do not compile refuse everything.
        {"a-z\\", "abc", "", true},
        {"z-a", "abc", "", true},
    };
    for (const auto& c : cases) {
        rt::String stored;
        rt::Ref<rt::Regex> compiled;
        testing::internal::CaptureStdout();
        setRestrict(stored, compiled, c.restrict);
        // The second call gets an equal string and must find the work done: a broken string that
        // was tried again here would print two warnings, and the count below expects one.
        setRestrict(stored, compiled, c.restrict);
        std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(restrictText(compiled.get(), rt::String(c.text)).str(), c.kept) << c.restrict;
        // A string that does not compile warns once, naming it; others say nothing.
        size_t warnings = 0;
        // Moving one past each hit lets find go on to the next; without the step it would return
        // the same hit forever.
        for (size_t at = 0; (at = log.find("WARNING", at)) != std::string::npos; ++at) ++warnings;
        EXPECT_EQ(warnings, c.broken ? 1u : 0u) << c.restrict;
        if (warnings) {
            EXPECT_NE(log.find(std::string("\"") + c.restrict + "\""), std::string::npos) << log;
        }
    }
}

TEST(RestrictTest, NullOrEmptyChangesNothingAndTheSameStringCompilesOnce) {
    rt::String stored;
    rt::Ref<rt::Regex> compiled;
    EXPECT_TRUE(setRestrict(stored, compiled, nullptr).isNull());
    EXPECT_EQ(compiled, nullptr);
    EXPECT_EQ(restrictText(compiled.get(), rt::String("any!")).str(), "any!");
    EXPECT_TRUE(restrictText(compiled.get(), rt::String()).isNull());
    EXPECT_EQ(setRestrict(stored, compiled, "").str(), "");
    EXPECT_EQ(compiled, nullptr);

    setRestrict(stored, compiled, "a-z");
    rt::Regex* first = compiled.get();
    ASSERT_NE(first, nullptr);
    // Built at run time, so it equals the stored string by its characters and not by the address
    // of a literal.
    EXPECT_EQ(setRestrict(stored, compiled, rt::String(std::string("a-z"))).str(), "a-z");
    EXPECT_EQ(compiled.get(), first);  // not recompiled
    EXPECT_TRUE(restrictText(compiled.get(), rt::String()).isNull());
    setRestrict(stored, compiled, nullptr);
    EXPECT_EQ(compiled, nullptr);
}

}  // namespace
}  // namespace kite::text::_internal
