#pragma once
// The generated piece loaded in this process as start-up loads it: every layer registered, the working
// directory in the build's asset tree, and the "loading" and "default" libraries preloaded (read inside
// the call while no application runs). Traces written meanwhile can be taken from standard output.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kite/utils/_internal/Lib.h"
#include "plat/app/Application.h"
#include "plat/system/System.h"
#include "plat/utils/Preloader.h"
#include "player/entry/Entry.h"
#include "player/entry/ManifestResources.h"
#include "runtime/Registry.h"

namespace player {

struct PieceFixture : ::testing::Test {
    void SetUp() override {
        before = std::filesystem::current_path();
        std::filesystem::current_path(KITE_DEMO_ASSETS_DIR);
        rt::Registry::reset();
        entry::registerAll();
        ManifestResources::init(rt::Dynamic());
        auto preloader = rt::make<plat::utils::Preloader>();
        for (auto& name : ManifestResources::preloadLibraryNames) preloader->addLibraryName(name);
        preloader->load();
    }
    void TearDown() override {
        plat::app::Application::current.reset();
        plat::system::System::reset_();
        kite::utils::_internal::Lib::application = nullptr;
        kite::utils::_internal::Lib::current = nullptr;
        ManifestResources::reset_();
        rt::Registry::reset();
        std::filesystem::current_path(before);
    }
    std::filesystem::path before;
};

}  // namespace player
