#pragma once
// A fixture with the platform classes registered, for tests that reach classes, statics and members by
// name as a data file or a dynamic caller does.
#include <gtest/gtest.h>

#include <vector>

#include "../utils/Registered.h"

namespace plat::testing_ {

struct ByNameFixture : Registered {
    // The class itself, whose statics reflection reads.
    static rt::Dynamic cls(const char* name) {
        const rt::ClassInfo* info = rt::Type::resolveClass(name);
        EXPECT_TRUE(info) << name;
        return rt::Dynamic(const_cast<rt::ClassInfo*>(info));
    }
    // Calls the member (or static) `name` of `target` with the arguments.
    static rt::Dynamic call(const rt::Dynamic& target, const char* name, std::vector<rt::Dynamic> args = {}) {
        rt::Dynamic fn = rt::Reflect::field(target, name);
        EXPECT_FALSE(fn.isNull()) << name;
        return rt::Reflect::callMethod(fn, args);
    }
};

}  // namespace plat::testing_
