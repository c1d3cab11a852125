/*
 * Checks how a dotted class name is taken from a compiler's function signature, and how a call
 * site becomes a file name and line.
 */
#include <gtest/gtest.h>

#include "runtime/PosInfos.h"

namespace {

TEST(PosInfosTest, ClassOfCompilerSignatures) {
    // Return type, parameters, template arguments and the function's own name are left out, as is
    // whatever follows the method when the code sits in a lambda. Anonymous namespaces drop out of
    // the middle in either spelling, and a free function gives empty text.
    const std::pair<const char*, const char*> cases[] = {
        {"void plat::utils::Preloader::load(int)", "plat.utils.Preloader"},
        {"plat::utils::Preloader::Preloader()", "plat.utils.Preloader"},
        {"rt::Ref<kite::display::Sprite> kite::display::Loader::make(const rt::String&)", "kite.display.Loader"},
        {"plat::utils::Preloader::load()::<lambda(int)>", "plat.utils.Preloader"},
        {"auto plat::utils::Preloader::load()::(anonymous class)::operator()() const", "plat.utils.Preloader"},
        {"bool kite::geom::Point::operator==(const kite::geom::Point&) const", "kite.geom.Point"},
        {"void plat::app::Event<void(int)>::dispatch(int)", "plat.app.Event"},
        {"int main()", ""},
        {"void a::{anonymous}::B::f()", "a.B"},
        {"void a::(anonymous namespace)::B::f()", "a.B"},
    };
    for (auto& [sig, cls] : cases) EXPECT_EQ(rt::PosInfos::classOf(sig), rt::String(cls)) << sig;
}

TEST(PosInfosTest, FromTheCallSite) {
    rt::PosInfos p = rt::PosInfos::from(rt::SourceLoc::current());
    // Only the last part of the path is kept, so the result does not depend on the build
    // directory.
    EXPECT_EQ(p.fileName, rt::String("PosInfosTest.cpp"));
    EXPECT_GT(p.lineNumber, 0);
}

}  // namespace
