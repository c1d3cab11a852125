/*
 * Checks that display enum codes and their string forms convert both ways, first through direct
 * static calls and then, for one type, through lookup by name at run time. The round trip alone
 * would still pass if codes were reordered, so the later tests pin a few codes to exact strings.
 */
#include "kite/KiteTest.h"
#include "kite/events/Event.h"

#include "kite/display/BlendMode.h"
#include "kite/display/PixelSnapping.h"
#include "kite/display/StageAlign.h"
#include "kite/display/StageDisplayState.h"
#include "kite/display/StageQuality.h"
#include "kite/display/StageScaleMode.h"
#include "runtime/Reflect.h"
#include "runtime/Type.h"

namespace kite::display {
namespace {

using DisplayEnumsTest = KiteTest;

// Every code of the type converts to a form and back, and one past the last and -1 give none.
template <class Impl, class E>
void roundTrip(int count) {
    for (int i = 0; i < count; ++i) {
        rt::String s = Impl::toString(static_cast<E>(i));
        // A fatal failure here returns from this helper only, so the calling test still goes on to
        // its next type.
        ASSERT_FALSE(s.isNull()) << i;
        EXPECT_EQ(Impl::fromString(s), static_cast<E>(i));
    }
    // This ties count to the exact size: a code added at the end without raising the count fails
    // here.
    EXPECT_TRUE(Impl::toString(static_cast<E>(count)).isNull());
    EXPECT_TRUE(Impl::toString(static_cast<E>(-1)).isNull());
    EXPECT_TRUE(Impl::toString(std::nullopt).isNull());
}

TEST_F(DisplayEnumsTest, RoundTripsAndLimits) {
    // With 15, codes 0 to 14 must convert, while 15 and -1 must give null.
    roundTrip<BlendMode_Impl_, BlendMode>(15);
    roundTrip<PixelSnapping_Impl_, PixelSnapping>(3);
    roundTrip<StageAlign_Impl_, StageAlign>(8);
    roundTrip<StageQuality_Impl_, StageQuality>(4);
    roundTrip<StageScaleMode_Impl_, StageScaleMode>(4);
    roundTrip<StageDisplayState_Impl_, StageDisplayState>(3);
}

TEST_F(DisplayEnumsTest, ExactMatchesOnly) {
    EXPECT_EQ(BlendMode_Impl_::fromString("add"), BlendMode::ADD);  // code 0 is a value
    for (const char* s : {"Add", "ADD", "", " add", "add "}) EXPECT_FALSE(BlendMode_Impl_::fromString(s)) << s;
    EXPECT_FALSE(BlendMode_Impl_::fromString(rt::String()));
    // The same text has a different code in each type, 10 here and 2 below.
    EXPECT_EQ(static_cast<int>(*BlendMode_Impl_::fromString("normal")), 10);
    EXPECT_EQ(static_cast<int>(*StageDisplayState_Impl_::fromString("normal")), 2);
    EXPECT_EQ(StageAlign_Impl_::toString(StageAlign::BOTTOM_RIGHT), "bottomRight");
}

TEST_F(DisplayEnumsTest, ConversionsByName) {
    const rt::ClassInfo* info = rt::Type::resolveClass("kite.display.BlendMode");
    ASSERT_TRUE(info);
    rt::Dynamic cls(rt::Ref<rt::Object>(const_cast<rt::ClassInfo*>(info)));
    auto call = [&](const char* name, rt::Dynamic arg) {
        return rt::Reflect::callMethod(rt::Reflect::field(cls, name), rt::Args(&arg, 1));
    };
    // Through reflection a code arrives as a plain integer, and a failed match as a null value.
    EXPECT_EQ(call("fromString", rt::Dynamic(rt::String("multiply"))).toInt(), 9);
    EXPECT_TRUE(call("fromString", rt::Dynamic(rt::String("Multiply"))).isNull());
    EXPECT_EQ(call("toString", rt::Dynamic(14)).toString(), "subtract");
}

}  // namespace
}  // namespace kite::display
