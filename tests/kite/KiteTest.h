#pragma once
// The fixture of the display framework's tests: every class registered, every static back at its
// start afterwards.
#include <gtest/gtest.h>

#include "kite/Classes.h"
#include "runtime/Registry.h"

namespace kite {

struct KiteTest : testing::Test {
    void SetUp() override {
        rt::Registry::reset();
        registerClasses();
    }
    void TearDown() override { rt::Registry::reset(); }
};

}  // namespace kite
