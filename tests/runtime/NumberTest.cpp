/*
 * Fixes the edge cases of the number helpers: how a double becomes text, how it narrows to 32 bits
 * by truncating, wrapping or rounding, and how text is read as a number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/Number.h"

namespace {

using namespace rt::num;

TEST(NumberTest, Text) {
    // 0.1 + 0.2 is 0.30000000000000004 as a double, and rounding to 15 significant digits gives
    // 0.3. The exponent form starts at 1e15 and again below 0.0001.
    const std::pair<double, const char*> cases[] = {
        {3.0, "3"}, {4.6, "4.6"}, {0.1 + 0.2, "0.3"}, {1e21, "1e+21"}, {-0.0, "-0"}, {0.0, "0"}, {1e15, "1e+15"},
        {123456789012345.0, "123456789012345"}, {0.0001, "0.0001"}, {1e-5, "1e-05"}, {NAN, "NaN"},
        {INFINITY, "Infinity"}, {-INFINITY, "-Infinity"}, {-2.5, "-2.5"},
    };
    for (auto& [d, text] : cases) EXPECT_EQ(toText(d), text) << d;
}

TEST(NumberTest, IntegerConversionsHaveNoUndefinedCases) {
    const double big = 3e9;
    EXPECT_EQ(truncToInt32(NAN), 0);
    // Truncation clamps out-of-range values, while wrapping keeps the low 32 bits: 3e9 gives
    // 2147483647 here, but 3000000000 - 4294967296 = -1294967296 below.
    EXPECT_EQ(truncToInt32(big), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(truncToInt32(-big), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(truncToInt32(-2.7), -2);
    EXPECT_EQ(wrapToInt32(NAN), 0);
    EXPECT_EQ(wrapToInt32(INFINITY), 0);
    EXPECT_EQ(wrapToInt32(big), static_cast<int32_t>(3000000000u));
    EXPECT_EQ(wrapToInt32(-1.5), -1);
    EXPECT_EQ(wrapToUInt32(-1), 4294967295u);
    EXPECT_EQ(wrapToInt32(4294967296.0 + 5), 5);
    // Halves round towards positive infinity, so 2.5 and -2.5 do not mirror each other.
    EXPECT_EQ(roundToInt32(2.5), 3);
    EXPECT_EQ(roundToInt32(-2.5), -2);
    EXPECT_EQ(roundToInt32(NAN), 0);
}

TEST(NumberTest, ParsingReadsTheLeadingNumber) {
    struct Case {
        const char* text;
        bool ok;
        double value;
        size_t used;
    };
    // used counts from the start of the text, leading blanks included, so "  -3" uses 4. In "1e3e"
    // reading stops before the second e.
    const Case cases[] = {
        {"12.5px", true, 12.5, 4}, {"  -3", true, -3, 4}, {"+.5", true, 0.5, 3}, {"1e3e", true, 1000, 3},
        {"0x1A", true, 26, 4}, {"inf", true, INFINITY, 3}, {"abc", false, 0, 0}, {"", false, 0, 0},
        {"1e999", true, INFINITY, 5}, {"1e-999", true, 0, 6},
    };
    for (const Case& c : cases) {
        double v = 0;
        size_t used = 0;
        EXPECT_EQ(parseFloat(c.text, v, &used), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
            EXPECT_EQ(used, c.used) << c.text;
        }
    }
    EXPECT_EQ(textToInt("42abc"), 42);
    EXPECT_EQ(textToInt(" -7"), -7);
    EXPECT_EQ(textToInt("x"), 0);
    EXPECT_EQ(textToInt("3000000000"), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int before the minus applies.
    EXPECT_EQ(textToInt("-99999999999999999999"), -2147483647 - 1);
}

}  // namespace
