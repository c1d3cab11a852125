#pragma once
// Every number conversion the system defines, in one place. None is a bare cast: a cast of NaN or of
// an out-of-range double to an integer is undefined behaviour.
#include <cstdint>
#include <string>
#include <string_view>

namespace rt::num {

// Truncation toward zero, saturating at the int32 limits; NaN gives 0.
int32_t truncToInt32(double d) noexcept;
// Truncation, then wrap-around modulo 2^32 (the classic ToInt32); NaN and infinities give 0.
int32_t wrapToInt32(double d) noexcept;
// As wrapToInt32, read as unsigned.
uint32_t wrapToUInt32(double d) noexcept;
// floor(x + 0.5) as an int32, saturating; NaN gives 0.
int32_t roundToInt32(double d) noexcept;
// floor(x + 0.5) as a double.
double roundHalfUp(double d) noexcept;

// The runtime's number text: up to 15 significant digits, fixed or exponent form as "%.15g" picks,
// locale-free, integral values without ".0", negative zero as "-0"; "NaN", "Infinity", "-Infinity".
std::string toText(double d);
std::string toText(int32_t i);

// The leading decimal number of text, as the C library's strtod reads it (leading white space, a sign,
// digits with a point and an exponent, "inf"/"infinity"/"nan", hexadecimal "0x"), locale-free.
// Returns false when there is none; `used` receives the count of characters read.
bool parseFloat(std::string_view text, double& out, size_t* used = nullptr) noexcept;
// The leading decimal integer (white space, sign, digits), as strtol reads it, saturated to 64 bits.
bool parseInt(std::string_view text, int64_t& out, size_t* used = nullptr) noexcept;
// Numeric conversion of text: the leading number, or 0 when there is none.
double textToNumber(std::string_view text) noexcept;
// Integer conversion of text: the leading integer saturated to 32 bits, or 0 when there is none.
int32_t textToInt(std::string_view text) noexcept;

}  // namespace rt::num
