#pragma once
// Byte arrays from hex text, calls by name and the error of a throwing call, for the AGAL tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kite/errors/Error.h"
#include "kite/utils/ByteArrayData.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"
#include "runtime/Thrown.h"

namespace kite::display3D::testing {

// "A0 01 00" to a byte array at position 0; blanks and line breaks between bytes are free.
inline rt::Ref<utils::ByteArrayData> bytesOf(std::string_view hex) {
    auto a = rt::make<utils::ByteArrayData>(0);
    std::string digits;
    for (char c : hex)
        if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
    for (size_t i = 0; i + 1 < digits.size(); i += 2) a->writeByte(std::stoi(digits.substr(i, 2), nullptr, 16));
    a->position = 0;
    return a;
}

// The bytes from `from` to the end, as "A0 01 00".
inline std::string hexOf(const utils::ByteArrayData& a, int32_t from = 0, int32_t count = -1) {
    std::string s;
    int32_t end = count < 0 ? a.length : std::min(a.length, from + count);
    for (int32_t i = from; i < end; ++i) {
        char h[4];
        std::snprintf(h, sizeof h, "%02X", static_cast<unsigned>(a.b->get(i) & 0xFF));
        if (!s.empty()) s += ' ';
        s += h;
    }
    return s;
}

inline rt::Dynamic callStatic(std::string_view cls, std::string_view name, std::vector<rt::Dynamic> args) {
    rt::Dynamic c(const_cast<rt::ClassInfo*>(rt::Registry::findClass(cls)));
    return rt::Reflect::callMethod(rt::Reflect::field(c, name), args);
}

struct Failure {
    std::string name;     // the error class's name, "" when the call did not throw an error object
    std::string message;
    int32_t errorID = 0;
};
// What `call` threw; an empty name and message "(no error)" when it returned.
inline Failure failureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const rt::Thrown& t) {
        if (auto e = t.value().as<errors::Error>())
            return {std::string(e->name.view()), std::string(e->message.view()), e->errorID};
        return {"", t.what()};
    }
    return {"", "(no error)"};
}

}  // namespace kite::display3D::testing
