// The statics reset that keeps every class (what a program that registers once runs between uses, as the
// fuzz targets do between inputs) leaves what registration set: each use then starts as the first did.
#include "KiteTest.h"
#include "kite/display/BitmapData.h"
#include "kite/display/HardwareRenderer.h"
#include "kite/filters/BlurFilter.h"
#include "kite/filters/DisplacementMapFilter.h"
#include "kite/filters/GlowFilter.h"
#include "kite/system/ApplicationDomain.h"
#include "kite/system/SecurityDomain.h"
#include "kite/text/_internal/HTMLParser.h"
#include "kite/utils/Assets.h"
#include "kite/utils/ByteArray.h"
#include "kite/utils/_internal/Lib.h"
#include "kite/utils/_internal/TouchData.h"

namespace kite {
namespace {

using StaticsResetTest = KiteTest;

// The renderers' factories, the root clip's maker, the domains, the asset cache, the touch pool and the
// HTML patterns are there again, the objects among them new; the class-wide objects made on first use in
// between add no reset hook of their own.
TEST_F(StaticsResetTest, AResetLeavesWhatRegistrationSet) {
    const size_t hooks = rt::Registry::resetHookCount();
    const rt::Ref<system::ApplicationDomain> domain = system::ApplicationDomain::currentDomain;
    const rt::Ref<system::SecurityDomain> security = system::SecurityDomain::currentDomain;
    for (int use = 0; use < 2; ++use) {
        filters::BlurFilter::blurShader();
        filters::GlowFilter::combineShader();
        filters::DisplacementMapFilter::offset();
        utils::ByteArray::bytePointer_();
        text::_internal::HTMLParser::regexSize_ = nullptr;
        rt::Registry::resetStatics();

        EXPECT_EQ(rt::Registry::resetHookCount(), hooks) << "use " << use;
        EXPECT_TRUE(display::HardwareRenderer::factory_);
        EXPECT_TRUE(display::HardwareRenderer::compatible_);
        EXPECT_TRUE(display::BitmapData::makeOpenGLRenderer_);
        EXPECT_TRUE(display::BitmapData::cairoDraw_);
        EXPECT_TRUE(utils::_internal::Lib::createMovieClip_);
        ASSERT_TRUE(system::ApplicationDomain::currentDomain);
        EXPECT_NE(system::ApplicationDomain::currentDomain, domain);
        EXPECT_FALSE(system::ApplicationDomain::currentDomain->parentDomain);
        ASSERT_TRUE(system::SecurityDomain::currentDomain);
        EXPECT_NE(system::SecurityDomain::currentDomain, security);
        EXPECT_TRUE(utils::Assets::cache);
        EXPECT_TRUE(utils::Assets::dispatcher);
        EXPECT_TRUE(utils::_internal::TouchData::pool_);
        EXPECT_TRUE(text::_internal::HTMLParser::regexSize_);
    }
}

}  // namespace
}  // namespace kite
