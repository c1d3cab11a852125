/*
 * Checks Base64 encoding and decoding against fixed strings and seeded random buffers, then the
 * two-character lookup table and the text and enum forms of BMPType. Decoding tolerates missing or
 * surplus padding at the end but throws on a foreign character inside a group of four. The last
 * two tests also look the class and the enum up by their registered names.
 */
#include <gtest/gtest.h>

#include <random>

#include "plat/graphics/_internal/BMPType.h"
#include "plat/_internal/format/Base64.h"
#include "plat/utils/Bytes.h"
#include "plat/utils/Registered.h"
#include "runtime/Array.h"

namespace plat::_internal::format {
namespace {

using testing_::thrownText;
using utils::Bytes;
using graphics::_internal::BMPType;
using graphics::_internal::BMPTypes;

// Takes the length from the span, so buffers holding zero bytes compare in full.
std::string text(const rt::Ref<Bytes>& b) { return std::string(reinterpret_cast<const char*>(b->getData()), b->span().size()); }

struct Base64Test : testing_::Registered {};

TEST_F(Base64Test, EncodesAsRfc4648) {
    // RFC 4648, section 10.
    const char* expected[] = {"", "Zg==", "Zm8=", "Zm9v", "Zm9vYg==", "Zm9vYmE="};
    // Prefixes of "fooba" give every remainder modulo 3, hence two, one or no padding signs.
    for (int n = 0; n <= 5; ++n) {
        auto in = Bytes::ofString(rt::String(std::string("fooba").substr(0, n)));
        EXPECT_EQ(Base64::encode(*in), expected[n]) << n;
    }
    // 24 one bits split into four groups of 63, the last letter of the alphabet.
    auto high = Bytes::alloc(3);
    high->fill(0, 3, 0xFF);
    EXPECT_EQ(Base64::encode(*high), "////");
}

TEST_F(Base64Test, Decodes) {
    for (const char* s : {"Zm9vYg", "Zm9vYg==", "Zm9vYg=====", "Zm9vYg="}) EXPECT_EQ(text(Base64::decode(rt::String(s))), "foob") << s;
    EXPECT_EQ(text(Base64::decode(rt::String("Zm9"))), "fo");
    // One character carries 6 bits, too few for a byte, and gives an empty buffer instead of an
    // error.
    EXPECT_EQ(Base64::decode(rt::String("Z"))->length, 0);
    EXPECT_EQ(Base64::decode(rt::String(""))->length, 0);
    // Five characters: three bytes from the first four; the fifth is never read, whatever it is.
    EXPECT_EQ(text(Base64::decode(rt::String("Zm9v!"))), "foo");
    for (const char* bad : {"Zm 9v", "Zm9v\nYg", "Zm-v", "Zm_v", "Z=9v", "Zm\xC3\xA9v"})
        EXPECT_EQ(thrownText([&] { Base64::decode(rt::String(bad)); }), "BaseCode : invalid encoded char") << bad;
}

TEST_F(Base64Test, RoundTripsAndTables) {
    std::mt19937 rng(11);
    for (int n : {0, 1, 2, 3, 4, 5, 100, 1001}) {
        auto in = Bytes::alloc(n);
        for (int i = 0; i < n; ++i) in->set(i, static_cast<int>(rng()));
        EXPECT_EQ(text(Base64::decode(Base64::encode(*in))), text(in)) << n;
    }
    // Entry 127 is row 1, column 63: the 12-bit value whose halves encode as "B" and "/".
    EXPECT_EQ(std::string_view(Base64::extendedDictionary()[64 * 1 + 63], 2), "B/");
    rt::Dynamic ext = rt::Reflect::field(rt::Dynamic(const_cast<rt::ClassInfo*>(rt::Type::resolveClass("plat._internal.format.Base64"))),
                                         "EXTENDED_DICTIONARY");
    ASSERT_NE(ext.asArray(), nullptr);
    EXPECT_EQ(ext.asArray()->length(), 4096);
    EXPECT_EQ(ext.asArray()->get(4095).toString(), "//");
}

TEST_F(Base64Test, BMPTypeTexts) {
    EXPECT_EQ(BMPTypes::toString(BMPType::ICO), "BMPType.ICO");
    EXPECT_EQ(BMPTypes::toString(BMPType::RGB), "BMPType.RGB");
    const rt::EnumInfo* e = rt::Type::resolveEnum("plat._internal.format.BMPType");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->value("BITFIELD").index, 1);
    EXPECT_EQ(BMPTypes::toEnum(BMPType::ICO), e->value("ICO"));
}

}  // namespace
}  // namespace plat::_internal::format
