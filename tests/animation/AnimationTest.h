#pragma once
// The fixture of the animation runtime's tests: every layer registered, every static back at its start
// afterwards; and helpers that read JSON text into records.
#include <gtest/gtest.h>

#include "animation/Classes.h"
#include "kite/Classes.h"
#include "plat/Classes.h"
#include "runtime/Json.h"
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
};

}  // namespace animation
