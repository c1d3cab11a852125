/*
 * Checks when a display object's cached raster is made, kept, moved, redrawn or dropped, and how
 * filters, colour transforms and backgrounds end up in it. Most tests hang a small shape under a
 * root sprite and call update() once per simulated frame, which refreshes the tree and then asks
 * the renderer to bring that one cache up to date. The cache lives on the object between those
 * calls, so the order of changes and updates within a test matters. Results are read from the
 * returned flag, from the object's rasters and from a test filter that counts its runs; the last
 * test paints a whole frame instead.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kite/KiteTest.h"
#include "kite/display/Bitmap.h"
#include "kite/display/BitmapData.h"
#include "kite/display/CairoRenderer.h"
#include "kite/display/Graphics.h"
#include "kite/display/Shape.h"
#include "kite/filters/DropShadowFilter.h"
#include "kite/filters/GlowFilter.h"
#include "kite/display/Sprite.h"
#include "kite/filters/BitmapFilter.h"
#include "plat/_internal/backend/native/CairoContext.h"
#include "plat/graphics/cairo/Cairo.h"

namespace kite::display {
namespace {

namespace native = plat::_internal::backend::native;
using Cairo = plat::graphics::cairo::Cairo;

// A filter whose reach and CPU form the test sets: it fills the destination's first pixel with a
// colour, counts its runs and can preserve the object or return its source.
struct TestFilter : filters::BitmapFilter {
    int32_t color = static_cast<int32_t>(0xFF00FF00u);
    int runs = 0;
    // Chooses which raster carries the result: true hands the source back untouched, false writes
    // into the destination, which makes the renderer swap its rasters.
    bool returnSource = false;
    // Holds a reference to the raster of the last run, so a test can compare it with the object's
    // own rasters.
    rt::Ref<BitmapData> lastSource;

    // Returns the same object instead of a copy, so that the run count and the dirty flag a test
    // reads or sets belong to the very filter the shape uses. The const_cast is needed because
    // clone() is const.
    rt::Ref<filters::BitmapFilter> clone() const override { return rt::Ref<filters::BitmapFilter>(const_cast<TestFilter*>(this)); }
    rt::Ref<BitmapData> applyFilter_(const rt::Ref<BitmapData>& dest, const rt::Ref<BitmapData>& source,
                                     const geom::Rectangle&, const geom::Point&) override {
        ++runs;
        lastSource = source;
        if (returnSource) return source;
        // Clears the whole destination, so that apart from pixel (0, 0) anything found in the
        // result was drawn there later by the renderer.
        const geom::Rectangle all(0, 0, dest->width, dest->height);
        dest->fillRect(&all, 0);
        dest->setPixel32(0, 0, color);
        return dest;
    }
};

rt::Ref<Shape> box(double w, double h, int32_t color) {
    auto shape = rt::make<Shape>();
    shape->get_graphics().beginFill(color);
    shape->get_graphics().drawRect(0, 0, w, h);
    return shape;
}

struct RenderCacheTest : KiteTest {
    // Must stay declared before the renderer: members are initialised in this order, and the
    // renderer's cairo context is made on this surface.
    native::CairoSurfaceHandle surface = native::plat_cairo_image_create(64, 64);
    rt::Ref<CairoRenderer> renderer = rt::make<CairoRenderer>(rt::make<Cairo>(surface));
    rt::Ref<Sprite> root = rt::make<Sprite>();

    // Updates the tree and brings the object's cache up to date; true when it changed.
    bool update(DisplayObject& object) {
        // The tree goes first, because the cache is judged by the transforms and dirty state this
        // call brings up to date.
        root->update_(false, true);
        return renderer->updateCacheBitmap_(&object, false);
    }
    uint32_t pixel(int x, int y) {
        // Cairo may hold back drawing, so the surface is flushed before its pixels are read
        // directly.
        native::plat_cairo_surface_flush(surface);
        // A failed read gives 1, which matches neither the empty pixel 0 nor an opaque colour, so
        // it fails a test instead of passing as blank.
        return native::plat_cairo_read_pixel(surface, x, y).value_or(1);
    }
};

TEST_F(RenderCacheTest, UnchangedCacheIsKeptMovedIsReplacedScaledIsRedrawn) {
    auto shape = box(10, 10, 0xFF0000);
    shape->set_cacheAsBitmap(true);
    root->addChild(shape);
    EXPECT_TRUE(update(*shape));
    ASSERT_TRUE(shape->cacheBitmapData_);
    EXPECT_EQ(shape->cacheBitmapData_->getPixel32(5, 5), static_cast<int32_t>(0xFFFF0000u));
    EXPECT_FALSE(update(*shape));

    // The image version tells a move from a redraw: after set_x the update reports a change, but
    // the version stays and only the render transform follows.
    const int32_t version = shape->cacheBitmapData_->image->version;
    shape->set_x(7);
    EXPECT_TRUE(update(*shape));
    EXPECT_EQ(shape->cacheBitmapData_->image->version, version);
    EXPECT_EQ(shape->cacheBitmap_->renderTransform_.tx, 7);

    shape->set_scaleX(2);
    EXPECT_TRUE(update(*shape));
    // Column 15 lies outside the unscaled box of 10 and inside the scaled one of 20, so red there
    // proves that the raster was redrawn at the new scale.
    EXPECT_EQ(shape->cacheBitmapData_->getPixel32(15, 5), static_cast<int32_t>(0xFFFF0000u));
}

TEST_F(RenderCacheTest, RasterGrowsByAQuarterWhenFilterBoundsGrow) {
    auto shape = box(10.2, 5, 0xFF0000);
    shape->set_cacheAsBitmap(true);
    root->addChild(shape);
    update(*shape);
    EXPECT_EQ(shape->cacheBitmapData_->width, 12);  // ceil(10.2 + 1)
    // Without clear() the new rectangle joins the old one, so the raster of 12 is one pixel too
    // small. 13 × 1.25 = 16.25 rounds up to 17, which leaves room for further growth.
    shape->get_graphics().drawRect(0, 0, 12, 5);     // bounds 12 wide: 13 pixels needed
    update(*shape);
    EXPECT_EQ(shape->cacheBitmapData_->width, 17);  // ceil(max(13 × 1.25, 12))
}

TEST_F(RenderCacheTest, ColourTransformsNeedACacheUnlessTheyOnlyChangeAlpha) {
    auto shape = box(10, 10, 0x0000FF);
    root->addChild(shape);
    // A mere alpha multiplier can be applied while painting, so no raster is made for it.
    geom::ColorTransform alphaOnly(1, 1, 1, 0.5);
    shape->get_transform()->set_colorTransform(&alphaOnly);
    EXPECT_FALSE(update(*shape));
    EXPECT_FALSE(shape->cacheBitmap_);

    // The fifth argument is the red offset. It changes colours and not just alpha, which forces a
    // cache in this renderer.
    geom::ColorTransform red(1, 1, 1, 0.5, 255);
    shape->get_transform()->set_colorTransform(&red);
    EXPECT_TRUE(update(*shape));
    ASSERT_TRUE(shape->cacheBitmapData_);
    // Red offset baked in at full alpha: blue becomes magenta, the alpha stays for the paint.
    EXPECT_EQ(static_cast<uint32_t>(shape->cacheBitmapData_->getPixel32(5, 5)), 0xFFFF00FFu);
    EXPECT_EQ(shape->cacheBitmapColorTransform_->redOffset, 255);
}

TEST_F(RenderCacheTest, HardwareCachesScaleNineGridsButNotColourTransforms) {
    // The base renderer with its type set to "opengl" takes the hardware decisions without needing
    // a GL context.
    auto hardware = rt::make<DisplayObjectRenderer>();
    hardware->type_ = "opengl";
    auto shape = box(10, 10, 0x0000FF);
    root->addChild(shape);
    geom::ColorTransform red(1, 1, 1, 1, 255);
    shape->get_transform()->set_colorTransform(&red);
    root->update_(false, true);
    EXPECT_FALSE(hardware->updateCacheBitmap_(shape.get(), false));
    // The same shape and colour transform stay in place, so the grid alone accounts for the cache
    // that now appears.
    geom::Rectangle grid(2, 2, 6, 6);
    shape->set_scale9Grid(&grid);
    root->update_(false, true);
    EXPECT_TRUE(hardware->updateCacheBitmap_(shape.get(), false));
    EXPECT_TRUE(shape->cacheBitmap_);
    // A plain bitmap without filters is drawn directly by the hardware renderer.
    auto bitmap = rt::make<Bitmap>(rt::make<BitmapData>(4, 4));
    root->addChild(bitmap);
    root->update_(false, true);
    EXPECT_FALSE(hardware->updateCacheBitmap_(bitmap.get(), false));
}

TEST_F(RenderCacheTest, DirtyFilterForcesARedraw) {
    auto shape = box(10, 10, 0xFF0000);
    root->addChild(shape);
    auto filter = rt::make<TestFilter>();
    filter->returnSource = true;
    shape->set_filters({filter});
    update(*shape);
    EXPECT_EQ(filter->runs, 1);
    EXPECT_FALSE(filter->renderDirty_);
    EXPECT_FALSE(update(*shape));
    EXPECT_EQ(filter->runs, 1);
    // Nothing else about the shape changes, so the second run comes from this flag alone. The
    // redraw resets it, as the first update showed.
    filter->renderDirty_ = true;
    update(*shape);
    EXPECT_EQ(filter->runs, 2);
}

TEST_F(RenderCacheTest, CacheInAScrolledContainerIsReplacedEveryFrame) {
    auto holder = rt::make<Sprite>();
    geom::Rectangle scroll(0, 0, 50, 50);
    holder->set_scrollRect(&scroll);
    auto shape = box(10, 10, 0xFF0000);
    shape->set_cacheAsBitmap(true);
    holder->addChild(shape);
    root->addChild(holder);
    update(*shape);
    // Nothing changes between these updates, yet each reports a change; outside a scrolled
    // container the second one would return false.
    EXPECT_TRUE(update(*shape));
    EXPECT_TRUE(update(*shape));
}

TEST_F(RenderCacheTest, OversizeRasterWithBackgroundIsOpaqueInsideTheFilterAreaOnly) {
    auto shape = box(10, 10, 0xFF0000);
    shape->set_cacheAsBitmap(true);
    root->addChild(shape);
    update(*shape);
    shape->get_graphics().clear();
    shape->get_graphics().beginFill(0xFF0000);
    shape->get_graphics().drawRect(0, 0, 14, 10);  // grows the raster to ceil(15 × 1.25) = 19
    update(*shape);
    shape->get_graphics().clear();
    // An alpha of 0 makes the fill invisible, so any colour found in the raster comes from the
    // opaque background.
    shape->get_graphics().beginFill(0xFF0000, 0);
    shape->get_graphics().drawRect(0, 0, 4, 4);
    shape->opaqueBackground = 0x0000FF;
    update(*shape);
    const BitmapData& data = *shape->cacheBitmapData_;
    // The raster keeps its 19 columns although the shape shrank to 4 by 4, which is what leaves an
    // unused area to check.
    ASSERT_EQ(data.width, 19);
    // (2, 2) is inside the 4 by 4 shape and shows the background. (10, 10) is in the unused part
    // and must be fully clear, with neither background nor remains of the earlier red.
    EXPECT_EQ(static_cast<uint32_t>(shape->cacheBitmapData_->getPixel32(2, 2)), 0xFF0000FFu);
    EXPECT_EQ(shape->cacheBitmapData_->getPixel32(10, 10), 0);
}

TEST_F(RenderCacheTest, DroppingCacheAndFiltersReportsOnce) {
    auto shape = box(10, 10, 0xFF0000);
    shape->set_cacheAsBitmap(true);
    root->addChild(shape);
    update(*shape);
    shape->set_cacheAsBitmap(false);
    // Removing the cache counts as one change, so that the frame is painted anew; the next update
    // finds nothing to drop and returns false.
    EXPECT_TRUE(update(*shape));
    EXPECT_FALSE(shape->cacheBitmap_);
    EXPECT_FALSE(update(*shape));
}

TEST_F(RenderCacheTest, SoftwareDriverDrawsThePreservedObjectOverTheFilterResult) {
    auto shape = box(10, 10, 0xFF0000);
    root->addChild(shape);
    auto filter = rt::make<TestFilter>();
    filter->preserveObject_ = true;
    shape->set_filters({filter});
    update(*shape);
    ASSERT_TRUE(shape->cacheBitmapData3_);
    // The third raster holds the unfiltered object; the result is the second raster, now shown.
    EXPECT_EQ(static_cast<uint32_t>(shape->cacheBitmapData3_->getPixel32(5, 5)), 0xFFFF0000u);
    EXPECT_EQ(shape->cacheBitmap_->bitmapData_, shape->cacheBitmapData_);
    // The filter left this pixel clear, so the red can only come from the preserved object drawn
    // over its result.
    EXPECT_EQ(static_cast<uint32_t>(shape->cacheBitmapData_->getPixel32(5, 5)), 0xFFFF0000u);
    EXPECT_FALSE(filter->renderDirty_);

    // Glow and drop shadow give only their tinted halo on the CPU: the object is drawn back over it.
    for (rt::Ref<filters::BitmapFilter> halo :
         {rt::Ref<filters::BitmapFilter>(rt::make<filters::GlowFilter>(0x00FF00, 1, 6, 6, 2, 1, false, false)),
          rt::Ref<filters::BitmapFilter>(rt::make<filters::DropShadowFilter>(4, 45, 0x00FF00, 1, 6, 6, 2, 1, false,
                                                                             false, false))}) {
        // Each halo gets a fresh box on an emptied root, so no raster from the round before can
        // take part.
        auto glowing = box(10, 10, 0xFF0000);
        root->removeChildren();
        root->addChild(glowing);
        glowing->set_filters({halo});
        update(*glowing);
        auto& shown = *glowing->cacheBitmapData_;
        EXPECT_EQ(static_cast<uint32_t>(shown.getPixel32(shown.width / 2, shown.height / 2)), 0xFFFF0000u);
        // The halo reaches past the object on its middle row: some pixel there is green.
        bool green = false;
        for (int32_t x = 0; x < shown.width; ++x) {
            uint32_t p = static_cast<uint32_t>(shown.getPixel32(x, shown.height / 2));
            // Accepts a visible pixel with some green and no red at all. The box is pure red, so
            // none of its own pixels can match.
            green = green || ((p >> 24) > 0 && ((p >> 16) & 0xFF) == 0 && ((p >> 8) & 0xFF) > 0);
        }
        EXPECT_TRUE(green);
    }
}

TEST_F(RenderCacheTest, RastersSwapOnlyWhenTheResultIsTheSecond) {
    auto shape = box(10, 10, 0xFF0000);
    root->addChild(shape);
    auto filter = rt::make<TestFilter>();
    filter->returnSource = true;
    shape->set_filters({filter});
    update(*shape);
    rt::Ref<BitmapData> first = shape->cacheBitmapData_;
    EXPECT_EQ(filter->lastSource, first);
    EXPECT_EQ(shape->cacheBitmap_->bitmapData_, first);

    filter->returnSource = false;
    // The renderer cannot see that returnSource changed, so the filter must be marked dirty for it
    // to run again.
    filter->renderDirty_ = true;
    update(*shape);
    // The filter wrote into the second raster, so the two trade places: the result becomes the
    // main raster, the former main one is kept as the second, and the shown bitmap follows the
    // result.
    EXPECT_NE(shape->cacheBitmapData_, first);
    EXPECT_EQ(shape->cacheBitmapData2_, first);
    EXPECT_EQ(shape->cacheBitmap_->bitmapData_, shape->cacheBitmapData_);
}

TEST_F(RenderCacheTest, RedrawSkippedAtAlphaZeroIsDoneWhenVisibleAgain) {
    auto shape = box(10, 10, 0xFF0000);
    shape->set_cacheAsBitmap(true);
    root->addChild(shape);
    update(*shape);
    // The picture and scale change while the object is invisible, so this update may skip the
    // drawing but must not forget that it is due.
    shape->set_alpha(0);
    shape->get_graphics().clear();
    shape->get_graphics().beginFill(0x0000FF);
    shape->get_graphics().drawRect(0, 0, 10, 10);
    shape->set_scaleX(1.5);  // a redraw is due
    update(*shape);
    // Zero is cairo's success status. A context that has gone into an error state would ignore
    // later drawing.
    EXPECT_EQ(native::plat_cairo_status(renderer->cairo->native_()), 0);
    shape->set_alpha(1);
    update(*shape);
    // Blue proves that the postponed redraw took place; a stale raster would still be red here.
    EXPECT_EQ(static_cast<uint32_t>(shape->cacheBitmapData_->getPixel32(5, 5)), 0xFF0000FFu);
}

TEST_F(RenderCacheTest, HugeFilterExtensionKeepsTheRasterWithinTheCap) {
    auto shape = box(10, 10, 0xFF0000);
    root->addChild(shape);
    auto filter = rt::make<TestFilter>();
    filter->returnSource = true;
    // Both sides together ask for more than 2,000,000 columns, far beyond what one raster may
    // hold, so its size must be cut to the cap and the cache still be made.
    filter->leftExtension_ = filter->rightExtension_ = 1000000;
    shape->set_filters({filter});
    update(*shape);
    ASSERT_TRUE(shape->cacheBitmapData_);
    EXPECT_LE(shape->cacheBitmapData_->width, Graphics::maxRasterWidth_());
    EXPECT_LE(shape->cacheBitmapData_->height, Graphics::maxRasterHeight_());
}

TEST_F(RenderCacheTest, CachedShapeIsPaintedInPlace) {
    auto shape = box(10, 10, 0xFF0000);
    shape->set_x(20);
    shape->set_y(30);
    shape->set_cacheAsBitmap(true);
    root->addChild(shape);
    root->update_(false, true);
    // Goes through the full painting path, not just the cache update, so the surface itself can be
    // read.
    renderer->render_(*root);
    // The box covers columns 20 to 29 and rows 30 to 39: (25, 35) is inside it and (15, 35) is to
    // its left and stays empty.
    EXPECT_EQ(pixel(25, 35), 0xFFFF0000u);
    EXPECT_EQ(pixel(15, 35), 0u);
    // Confirms that a cache was made on this path too, since a shape drawn directly would give the
    // same pixels.
    EXPECT_TRUE(shape->cacheBitmap_);
}

}  // namespace
}  // namespace kite::display
