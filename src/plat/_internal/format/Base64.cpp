#include "plat/_internal/format/Base64.h"

#include <array>
#include <cstring>
#include <string>

#include "plat/utils/Bytes.h"
#include "runtime/Array.h"
#include "plat/utils/_internal/Statics.h"

namespace plat::_internal::format {

const char Base64::DICTIONARY[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

namespace {

using Extended = char[4096][2];

struct Tables {
    Extended extended;
    std::array<std::int8_t, 256> values;  // 6-bit value of a byte, -1 outside the alphabet
    Tables() {
        for (int i = 0; i < 4096; ++i) {
            extended[i][0] = Base64::DICTIONARY[i >> 6];
            extended[i][1] = Base64::DICTIONARY[i & 63];
        }
        values.fill(-1);
        for (int k = 0; k < 64; ++k) values[static_cast<unsigned char>(Base64::DICTIONARY[k])] = static_cast<std::int8_t>(k);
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
    std::string out;
    out.resize((n + 2) / 3 * 4);
    char* o = out.data();
    std::size_t i = 0;
    // Two lookups of 12 bits give four characters for each three bytes.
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
    return rt::String(out);
}

rt::Ref<utils::Bytes> Base64::decode(const rt::String& text) {
    std::string_view s = text.view();
    while (!s.empty() && s.back() == '=') s.remove_suffix(1);
    const auto& values = tables().values;
    const std::size_t count = s.size();
    const std::size_t outLen = count * 6 / 8;
    if (outLen > static_cast<std::size_t>(INT32_MAX)) invalidChar();
    auto out = utils::Bytes::alloc(static_cast<std::int32_t>(outLen));
    std::uint8_t* o = out->getData();
    // Only the characters that the output needs are read: ceil(8 * outLen / 6) of them.
    const std::size_t needed = (outLen * 8 + 5) / 6;
    std::uint32_t acc = 0;
    int bits = 0;
    std::size_t w = 0;
    for (std::size_t r = 0; r < needed; ++r) {
        std::int8_t v = values[static_cast<unsigned char>(s[r])];
        if (v < 0) invalidChar();
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            o[w++] = static_cast<std::uint8_t>(acc >> bits);
            acc &= (1u << bits) - 1;
        }
    }
    return out;
}

void Base64::registerClass() {
    rt::ClassBuilder<Base64> b("plat._internal.format.Base64");
    b.staticMethod("encode", [](const rt::Ref<utils::Bytes>& bytes) {
        if (!bytes) rt::throwValue(rt::String("Null Object Reference"));
        return encode(*bytes);
    }).staticMethod("decode", &Base64::decode);
    // The tables as arrays of texts, made when read.
    rt::ClassInfo& info = b.info();
    info.statics.push_back(rt::StaticInfo{rt::String("DICTIONARY"), [] {
        auto a = rt::make<rt::Array>();
        for (int k = 0; k < 64; ++k) a->push(rt::String(std::string_view(&DICTIONARY[k], 1)));
        return rt::Dynamic(a);
    }, {}});
    info.statics.push_back(rt::StaticInfo{rt::String("EXTENDED_DICTIONARY"), [] {
        auto a = rt::make<rt::Array>();
        const Extended& ext = tables().extended;
        for (int k = 0; k < 4096; ++k) a->push(rt::String(std::string_view(ext[k], 2)));
        return rt::Dynamic(a);
    }, {}});
}

}  // namespace plat::_internal::format
