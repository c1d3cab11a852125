#pragma once
// A fixture with the platform classes registered and the entry's manifest statics put back after each test.
#include <gtest/gtest.h>

#include "plat/Classes.h"
#include "player/entry/ManifestResources.h"
#include "runtime/Registry.h"

namespace player {

struct ManifestFixture : testing::Test {
    void SetUp() override {
        rt::Registry::reset();
        plat::registerClasses();
    }
    void TearDown() override {
        ManifestResources::reset_();
        rt::Registry::reset();
    }
};

}  // namespace player
