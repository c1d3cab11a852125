#include "plat/_internal/format/Base64.h"

#include <bit>
#include <cstring>
#include <string>

#include "plat/utils/Bytes.h"
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"

namespace plat::_internal::format {

const char Base64::DICTIONARY[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

namespace {

static_assert(std::endian::native == std::endian::little, "groups are stored as little-endian words");

using Extended = char[4096][2];

// Decoding tables, one per position in a group of four characters: entry c holds the 6 bits of
// character c already placed where they land in the three output bytes (byte 0 in the low 8 bits),
// or kInvalid for a character outside the alphabet, so a group decodes with four loads and three ORs
// and is validated by one test of the high byte.
constexpr std::uint32_t kInvalid = 0x01000000;

struct Tables {
    Extended extended;
    std::uint32_t decode[4][256];
    Tables() {
        for (int i = 0; i < 4096; ++i) {
            extended[i][0] = Base64::DICTIONARY[i >> 6];
            extended[i][1] = Base64::DICTIONARY[i & 63];
        }
        for (auto& table : decode) {
            for (std::uint32_t& e : table) e = kInvalid;
        }
        for (std::uint32_t k = 0; k < 64; ++k) {
            auto c = static_cast<unsigned char>(Base64::DICTIONARY[k]);
            decode[0][c] = k << 2;
            decode[1][c] = (k >> 4) | ((k & 15) << 12);
            decode[2][c] = ((k >> 2) << 8) | ((k & 3) << 22);
            decode[3][c] = k << 16;
        }
    }
};

// Built once, on first use (thread-safe static initialisation).
const Tables& tables() {
    static const Tables t;
    return t;
}

[[noreturn]] void invalidChar() { rt::throwValue(rt::String("BaseCode : invalid encoded char")); }

}  // namespace

const char (&Base64::extendedDictionary())[4096][2] { return tables().extended; }

rt::String Base64::encode(const utils::Bytes& bytes) {
    std::span<const std::uint8_t> in = bytes.span();
    const Extended& ext = tables().extended;
    const std::size_t n = in.size();
    // Written straight into the string's storage: four characters for each three bytes, from two
    // lookups of 12 bits.
    return rt::String::ascii((n + 2) / 3 * 4, [&](char* o) {
        std::size_t i = 0;
        for (; i + 3 <= n; i += 3) {
            unsigned b1 = in[i], b2 = in[i + 1], b3 = in[i + 2];
            std::memcpy(o, ext[(b1 << 4) | (b2 >> 4)], 2);
            std::memcpy(o + 2, ext[((b2 & 15) << 8) | b3], 2);
            o += 4;
        }
        if (n - i == 1) {
            std::memcpy(o, ext[in[i] << 4], 2);
            o[2] = o[3] = '=';
        } else if (n - i == 2) {
            unsigned b1 = in[i], b2 = in[i + 1];
            std::memcpy(o, ext[(b1 << 4) | (b2 >> 4)], 2);
            o[2] = DICTIONARY[(b2 & 15) << 2];
            o[3] = '=';
        }
    });
}

rt::Ref<utils::Bytes> Base64::decode(const rt::String& text) {
    std::string_view s = text.view();
    while (!s.empty() && s.back() == '=') s.remove_suffix(1);
    const auto& d = tables().decode;
    const std::size_t count = s.size();
    const std::size_t outLen = count * 6 / 8;
    if (outLen > static_cast<std::size_t>(INT32_MAX)) invalidChar();
    auto out = utils::Bytes::alloc(static_cast<std::int32_t>(outLen));
    std::uint8_t* o = out->getData();
    const auto* in = reinterpret_cast<const unsigned char*>(s.data());
    auto group = [&d](const unsigned char* c) { return d[0][c[0]] | d[1][c[1]] | d[2][c[2]] | d[3][c[3]]; };
    // Whole groups of four characters give three bytes each. A last lone character carries no whole
    // byte and is never read; two or three give one or two bytes.
    const std::size_t groups = count / 4, rest = count % 4;
    std::uint32_t seen = 0;  // the OR of every group, validated once after the loop
    // Four bytes stored per group (the host is little-endian) while a following group will overwrite
    // the fourth.
    for (std::size_t g = 1; g < groups; ++g, in += 4, o += 3) {
        std::uint32_t v = group(in);
        seen |= v;
        std::memcpy(o, &v, 4);
    }
    // The last whole group, then two or three characters left over: only the bytes the output holds.
    auto put = [&](std::uint32_t v, std::size_t bytes) {
        seen |= v;
        for (std::size_t k = 0; k < bytes; ++k) *o++ = static_cast<std::uint8_t>(v >> (8 * k));
    };
    if (groups > 0) put(group(in), 3), in += 4;
    if (rest >= 2) put(d[0][in[0]] | d[1][in[1]] | (rest == 3 ? d[2][in[2]] : 0), rest - 1);
    if (seen & 0xFF000000) invalidChar();
    return out;
}

namespace {
[[noreturn]] void nullReference() { rt::throwValue(rt::String("Null Object Reference")); }
}  // namespace

void Base64::registerClass() {
    rt::ClassBuilder<Base64> b("plat._internal.format.Base64");
    b.staticMethod("encode", &Base64::encode, rt::badObject<&nullReference>).staticMethod("decode", &Base64::decode);
    // The tables as arrays of texts, made when read.
    b.staticProperty("DICTIONARY", [] {
        std::vector<rt::String> texts;
        for (int k = 0; k < 64; ++k) texts.emplace_back(std::string_view(&DICTIONARY[k], 1));
        return texts;
    });
    b.staticProperty("EXTENDED_DICTIONARY", [] {
        std::vector<rt::String> texts;
        const Extended& ext = tables().extended;
        for (int k = 0; k < 4096; ++k) texts.emplace_back(std::string_view(ext[k], 2));
        return texts;
    });
}

}  // namespace plat::_internal::format
