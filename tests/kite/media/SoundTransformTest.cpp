/*
 * Checks that a transform's clone carries over volume and pan but leaves the channel mix fields at
 * 0, first through the C++ type and then by name through reflection, where the constructor's
 * defaults are checked too.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kite/media/SoundTransform.h"
#include "runtime/Reflect.h"
#include "runtime/Type.h"
#include "kite/KiteTest.h"

namespace kite::media {
namespace {

using SoundTransformTest = KiteTest;

TEST_F(SoundTransformTest, CloneKeepsVolumeAndPanOnly) {
    auto t = rt::make<SoundTransform>(0.5, -0.25);
    EXPECT_EQ(t->leftToLeft, 0);
    // Set to values other than 0, so that a clone which copied them would differ from one that
    // starts afresh.
    t->leftToRight = 0.3;
    t->rightToRight = 0.7;
    auto c = t->clone();
    EXPECT_NE(c.get(), t.get());
    EXPECT_EQ(c->volume, 0.5);
    EXPECT_EQ(c->pan, -0.25);
    EXPECT_EQ(c->leftToRight, 0);
    EXPECT_EQ(c->rightToRight, 0);
}

TEST_F(SoundTransformTest, ByNameConstructorDefaultsAndFields) {
    // An empty argument list makes the constructor fall back on its defaults, volume 1 and pan 0.
    rt::Dynamic t = rt::Type::createInstance("kite.media.SoundTransform", {});
    EXPECT_EQ(rt::Reflect::field(t, "volume").toNumber(), 1);
    EXPECT_EQ(rt::Reflect::field(t, "pan").toNumber(), 0);
    std::vector<rt::Dynamic> args{rt::Dynamic(0.4), rt::Dynamic(0.2)};
    rt::Dynamic u = rt::Type::createInstance("kite.media.SoundTransform", args);
    rt::Reflect::setField(u, rt::String("rightToLeft"), 0.9);
    EXPECT_EQ(rt::Reflect::field(u, "rightToLeft").toNumber(), 0.9);
    // The method is fetched as a value from u and called without naming an object again, so the
    // field must stay bound to u.
    rt::Dynamic c = rt::Reflect::callMethod(rt::Reflect::field(u, "clone"), {});
    EXPECT_EQ(rt::Reflect::field(c, "volume").toNumber(), 0.4);
    EXPECT_EQ(rt::Reflect::field(c, "pan").toNumber(), 0.2);
    EXPECT_EQ(rt::Reflect::field(c, "rightToLeft").toNumber(), 0);
}

}  // namespace
}  // namespace kite::media
