/*
 * Covers a bitmap's defaults, its data setter, the edges of its hit area, sizing through width and
 * height, and the dirty marks that follow a pixel write. The tests build bare bitmaps and call the
 * internal methods directly, with no stage. A change of pixels is noticed in enterFrame_ by way of
 * the image's version, so the last test first brings the bitmap's stored version level with it.
 */
#include "kite/display/Bitmap.h"

#include <gtest/gtest.h>

#include "kite/KiteTest.h"
#include "kite/display/BitmapData.h"
#include "kite/display/Sprite.h"

namespace kite::display {
namespace {

struct BitmapTest : KiteTest {};

TEST_F(BitmapTest, DefaultsAndTheBitmapDataSetter) {
    auto empty = rt::make<Bitmap>();
    EXPECT_FALSE(empty->get_bitmapData());
    EXPECT_EQ(empty->pixelSnapping, PixelSnapping::AUTO);
    EXPECT_FALSE(empty->smoothing);
    EXPECT_EQ(empty->drawableType_, 2);
    EXPECT_FALSE(empty->hitTest_(1, 1, false, nullptr, false, empty.get()));
    geom::Rectangle bounds;
    empty->getBounds_(bounds, geom::Matrix());
    EXPECT_EQ(bounds.width, 0);

    auto kept = rt::make<Bitmap>(rt::make<BitmapData>(2, 2), PixelSnapping::NEVER, true);
    EXPECT_EQ(kept->pixelSnapping, PixelSnapping::NEVER);
    EXPECT_TRUE(kept->smoothing);
    kept->set_bitmapData(rt::make<BitmapData>(4, 4));
    // The constructor was given true, so this false comes from the setter: new data drops
    // smoothing.
    EXPECT_FALSE(kept->smoothing);
    EXPECT_EQ(kept->imageVersion_, -1);
}

TEST_F(BitmapTest, HitEdgesAndSizing) {
    auto b = rt::make<Bitmap>(rt::make<BitmapData>(10, 10));
    struct Case {
        double x, y;
        // The area is open at the left and top and closed at the right and bottom: x = 0 misses, x
        // = 10 hits, x = 10.01 misses.
        bool hit;
    } cases[] = {{0, 5, false}, {0.5, 5, true}, {10, 10, true}, {10.01, 5, false}, {5, 0, false}};
    std::vector<rt::Ref<DisplayObject>> stack;
    for (const Case& c : cases) {
        EXPECT_EQ(b->hitTest_(c.x, c.y, false, &stack, false, b.get()), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(b->hitTestMask_(c.x, c.y), c.hit);
    }
    EXPECT_EQ(stack.size(), 2u);
    EXPECT_TRUE(b->hitTest_(5, 5, false, &stack, true, b.get()));
    EXPECT_EQ(stack.size(), 2u);  // interactive only: nothing appended

    auto wide = rt::make<Bitmap>(rt::make<BitmapData>(100, 10));
    EXPECT_EQ(wide->set_width(50), 50);
    EXPECT_EQ(wide->get_scaleX(), 0.5);
    auto none = rt::make<Bitmap>(rt::make<BitmapData>(0, 10));
    none->set_width(50);
    EXPECT_EQ(none->get_scaleX(), 1);  // nothing to divide by: the scale stays
    auto bare = rt::make<Bitmap>();
    bare->set_height(20);
    // With no data at all the scale becomes 0, unlike the zero-width bitmap above.
    EXPECT_EQ(bare->get_scaleY(), 0);
}

TEST_F(BitmapTest, PixelWriteMarksRenderDirtyOnce) {
    auto parent = rt::make<Sprite>();
    auto data = rt::make<BitmapData>(2, 2);
    auto b = rt::make<Bitmap>(data);
    parent->addChild(b);
    b->imageVersion_ = data->image->version;
    // Clears both flags, so that one seen raised below was raised after this point.
    b->renderDirty_ = parent->renderDirty_ = false;
    b->enterFrame_(16);
    EXPECT_FALSE(b->renderDirty_);
    data->setPixel32(0, 0, 0);
    b->enterFrame_(16);
    EXPECT_TRUE(b->renderDirty_);
    EXPECT_TRUE(parent->renderDirty_);
    parent->renderDirty_ = false;
    b->enterFrame_(16);  // still dirty: the parent is not marked again
    EXPECT_FALSE(parent->renderDirty_);
}

}  // namespace
}  // namespace kite::display
