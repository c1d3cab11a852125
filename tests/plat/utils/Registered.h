#pragma once
// A fixture with the platform layer's classes registered, and calls of statics by dotted class name.
#include <gtest/gtest.h>

#include <string>

#include "plat/Classes.h"
#include "runtime/Reflect.h"
#include "runtime/Thrown.h"
#include "runtime/Type.h"

namespace plat::testing_ {

struct Registered : ::testing::Test {
    void SetUp() override {
        rt::Registry::reset();
        plat::registerClasses();
    }
    void TearDown() override { rt::Registry::reset(); }

    // Calls the static `name` of the class `cls` with the arguments.
    static rt::Dynamic call(std::string_view cls, std::string_view name, std::initializer_list<rt::Dynamic> args = {}) {
        const rt::ClassInfo* info = rt::Type::resolveClass(cls);
        EXPECT_NE(info, nullptr) << cls;
        rt::Dynamic fn = rt::Reflect::field(rt::Dynamic(const_cast<rt::ClassInfo*>(info)), name);
        EXPECT_FALSE(fn.isNull()) << cls << "." << name;
        return rt::Reflect::callMethod(fn, rt::Args(args.begin(), args.size()));
    }
};

// The text thrown by f, or "" when nothing was thrown.
template <class F>
std::string thrownText(F&& f) {
    try {
        f();
    } catch (const rt::Thrown& t) {
        return t.what();
    }
    return "";
}

}  // namespace plat::testing_
