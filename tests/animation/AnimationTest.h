#pragma once
// The fixture of the animation runtime's tests: every layer registered, every static back at its start
// afterwards; and helpers that read JSON text into records and describe tagged values read by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/Classes.h"
#include "kite/Classes.h"
#include "plat/Classes.h"
#include "runtime/Array.h"
#include "runtime/Json.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"

namespace animation {

struct AnimationTest : testing::Test {
    void SetUp() override {
        rt::Registry::reset();
        plat::registerClasses();
        kite::registerClasses();
        registerClasses();
    }
    void TearDown() override { rt::Registry::reset(); }

    static rt::Dynamic json(std::string_view text) { return rt::Json::parse(text); }

    // A by-name tagged value as "Constructor(p, ...)".
    static std::string taggedText(const rt::Dynamic& value) {
        const rt::Dynamic kind = rt::Reflect::field(value, "kind");
        if (!kind.isEnum()) return "?";
        const rt::EnumValue e = kind.asEnum();
        std::string out = e.type->constructors[size_t(e.index)].str() + "(";
        const rt::Array* params = rt::Reflect::field(value, "params").asArray();
        for (size_t i = 0; params && i < params->items.size(); ++i)
            out += (i ? "," : "") + params->items[i].toString().str();
        return out + ")";
    }
    static std::vector<std::string> taggedList(const rt::Dynamic& list) {
        std::vector<std::string> out;
        if (const rt::Array* a = list.asArray())
            for (const rt::Dynamic& item : a->items) out.push_back(item.isNull() ? "null" : taggedText(item));
        return out;
    }
};

}  // namespace animation
