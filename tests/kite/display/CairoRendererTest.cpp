/*
 * Renders small display trees with a cairo renderer and checks the pixels, clip, matrix and
 * operator it leaves behind. Most cases add objects to a shared root and call frame(), which
 * paints a 64 × 64 surface white, updates the tree and then renders it. The result is read as
 * single pixels or compared as a whole with a drawing made by plain cairo calls. Other cases call
 * the renderer's inner steps directly and look at the cairo state in between. The last case draws
 * through a window's own context, which is fetched again for each frame because the window is
 * resized between them.
 */
#include "kite/display/CairoRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "kite/KiteTest.h"
#include "kite/display/Bitmap.h"
#include "kite/display/BitmapData.h"
#include "kite/display/Graphics.h"
#include "kite/display/Shape.h"
#include "kite/display/Sprite.h"
#include "kite/display/Stage.h"
#include "kite/events/RenderEvent.h"
#include "kite/filters/BlurFilter.h"
#include "plat/_internal/backend/native/CairoContext.h"
#include "plat/app/ShellFixture.h"
#include "plat/graphics/ImageBuffer.h"
#include "plat/graphics/cairo/Cairo.h"

namespace kite::display {
namespace {

namespace native = plat::_internal::backend::native;
namespace cv = native::cairo_value;
using Cairo = plat::graphics::cairo::Cairo;
using Surface = native::CairoSurfaceHandle;

// Side of both the drawn and the comparison surface, and the extent that expectWholeClip()
// demands. The tests use fixed coordinates up to 45 or so, which have to stay inside it.
constexpr int kSize = 64;

// The rectangle is drawn at the shape's own origin and moved with x and y, so its position reaches
// the surface through the object's transform and not through its path.
rt::Ref<Shape> box(double x, double y, double w, double h, int32_t color) {
    auto shape = rt::make<Shape>();
    shape->get_graphics().beginFill(color);
    shape->get_graphics().drawRect(0, 0, w, h);
    shape->set_x(x);
    shape->set_y(y);
    return shape;
}

// A small tree drawn by a cairo renderer into a 64 × 64 image surface, read back pixel by pixel.
struct CairoRendererTest : KiteTest {
    // These members are initialised in the order of declaration and each one is built from the one
    // before: surface, then context, then renderer. Reordering them would pass on an object that
    // does not exist yet.
    Surface surface = native::plat_cairo_image_create(kSize, kSize);
    rt::Ref<Cairo> cairo = rt::make<Cairo>(surface);
    rt::Ref<CairoRenderer> renderer = rt::make<CairoRenderer>(cairo);
    rt::Ref<Sprite> root = rt::make<Sprite>();

    const native::CairoContextHandle& cr() { return cairo->native_(); }
    // Cairo may hold back drawing, so the surface is flushed before its memory is read. A failed
    // read gives 1, a fully transparent value that matches none of the opaque colours expected
    // here, so the check fails instead of passing by accident.
    uint32_t pixel(int x, int y) {
        native::plat_cairo_surface_flush(surface);
        return native::plat_cairo_read_pixel(surface, x, y).value_or(1);
    }
    // Paints the surface white and draws the tree.
    void frame() {
        // The matrix and the source are set anew, but the clip is not. A clip left over from an
        // earlier frame would also limit the white paint, which is why many tests end with
        // expectWholeClip().
        native::plat_cairo_identity_matrix(cr());
        native::plat_cairo_set_source_rgba(cr(), 1, 1, 1, 1);
        native::plat_cairo_paint(cr());
        // The update comes first so that the render works with the tree's current transforms.
        // Tests that need a hand-made state change it after this step.
        root->update_(false, true);
        renderer->render_(*root);
    }
    // Every pixel of the surface against a raw-cairo drawing on a white surface of the same size.
    void expectSameAs(const std::function<void(const native::CairoContextHandle&)>& draw) {
        Surface oracle = native::plat_cairo_image_create(kSize, kSize);
        auto o = native::plat_cairo_create(oracle);
        native::plat_cairo_set_source_rgba(o, 1, 1, 1, 1);
        native::plat_cairo_paint(o);
        draw(o);
        native::plat_cairo_surface_flush(oracle);
        // Mismatches are counted and checked once, so a wrong drawing gives one failure with the
        // number of bad pixels instead of up to 4096 messages. An oracle pixel that cannot be read
        // counts as a mismatch as well.
        int differ = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) differ += native::plat_cairo_read_pixel(oracle, x, y) != pixel(x, y);
        EXPECT_EQ(differ, 0);
    }
    // Cairo reports clip extents in user space, so the matrix is reset before the extents that are
    // compared, and it stays reset afterwards. The status check covers all earlier calls too,
    // because a cairo context keeps its first error.
    void expectWholeClip() {
        native::CairoRect clip = native::plat_cairo_clip_extents(cr());
        native::plat_cairo_identity_matrix(cr());
        clip = native::plat_cairo_clip_extents(cr());
        EXPECT_EQ(clip.x, 0);
        EXPECT_EQ(clip.y, 0);
        EXPECT_EQ(clip.width, kSize);
        EXPECT_EQ(clip.height, kSize);
        EXPECT_EQ(native::plat_cairo_status(cr()), 0);
    }
};

// ---- Frame

TEST_F(CairoRendererTest, StageFrameClearsToItsColourAndDrawsTheTree) {
    auto stage = rt::make<Stage>(nullptr, 0xFFFFFF);
    stage->addChild(box(10, 10, 20, 20, 0xFF0000));
    renderer->stage_ = stage.get();
    // Blue is painted first so that the white expected at (5, 5) must come from the renderer's
    // clear and not from the surface's earlier content.
    native::plat_cairo_set_source_rgba(cr(), 0, 0, 1, 1);
    native::plat_cairo_paint(cr());
    stage->update_(false, true);
    renderer->clear_();
    renderer->render_(*stage);
    // The box covers 10 to 29 in both directions, so (15, 15) is inside and (30, 30) is the first
    // pixel past its corner.
    EXPECT_EQ(pixel(15, 15), 0xFFFF0000u);
    EXPECT_EQ(pixel(5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(30, 30), 0xFFFFFFFFu);
    expectWholeClip();

    // Without clearing before render, __clear only resets the transform.
    stage->clearBeforeRender_ = false;
    native::plat_cairo_set_source_rgba(cr(), 0, 0, 1, 1);
    native::plat_cairo_paint(cr());
    native::plat_cairo_translate(cr(), 5, 5);
    renderer->clear_();
    EXPECT_EQ(pixel(5, 5), 0xFF0000FFu);
    EXPECT_EQ(native::plat_cairo_get_matrix(cr()).x0, 0);
}

TEST_F(CairoRendererTest, HalfAlphaShapeEqualsPaintWithAlpha) {
    auto shape = box(10, 10, 20, 20, 0xFF0000);
    shape->set_alpha(0.5);
    root->addChild(shape);
    frame();
    // Half-transparent red over white keeps red at 255 and brings green and blue down to about
    // half. Comparing with cairo's own result leaves the exact rounding to cairo instead of fixing
    // it in a constant.
    expectSameAs([](const native::CairoContextHandle& o) {
        Surface red = native::plat_cairo_image_create(21, 21);
        native::plat_cairo_fill_rect(red, {0, 0, 20, 20}, {1, 0, 0, 1});
        native::plat_cairo_translate(o, 10, 10);
        native::plat_cairo_set_source(o, native::plat_cairo_pattern_create_for_surface(red));
        native::plat_cairo_paint_with_alpha(o, 0.5);
    });
}

// ---- Blend modes

TEST_F(CairoRendererTest, BlendModesSetTheirOperatorOnce) {
    using B = BlendMode;
    // The numbers are values of cairo's operator enumeration. Modes with no operator of their own
    // in this table, and a missing mode, fall back to 2, which is OVER.
    const struct {
        std::optional<B> mode;
        int op;
    } cases[] = {{B::ADD, 12},      {B::DARKEN, 17},  {B::DIFFERENCE, 23}, {B::HARDLIGHT, 21}, {B::LIGHTEN, 18},
                 {B::MULTIPLY, 14}, {B::OVERLAY, 16}, {B::SCREEN, 15},     {B::ERASE, 2},      {B::INVERT, 2},
                 {B::SUBTRACT, 2},  {B::ALPHA, 2},    {B::LAYER, 2},       {B::SHADER, 2},     {B::NORMAL, 2},
                 {std::nullopt, 2}};
    for (const auto& c : cases) {
        // Moving to SCREEN first keeps a case that expects 2 from passing on the operator left by
        // the case before it. For the SCREEN case itself, the second call is a repeat and must
        // leave 15 in place.
        renderer->setBlendMode_(B::SCREEN);
        renderer->setBlendMode_(c.mode);
        EXPECT_EQ(native::plat_cairo_get_operator(cr()), c.op) << (c.mode ? int(*c.mode) : -1);
    }
    // The same mode again reaches cairo no more.
    renderer->setBlendMode_(B::MULTIPLY);
    // The operator is changed behind the renderer's back. That it is still CLEAR after the
    // repeated request shows that the renderer compares with its own remembered mode, not with
    // cairo, so code that sets the operator directly leaves that memory out of step.
    native::plat_cairo_set_operator(cr(), cv::OPERATOR_CLEAR);
    renderer->setBlendMode_(B::MULTIPLY);
    EXPECT_EQ(native::plat_cairo_get_operator(cr()), cv::OPERATOR_CLEAR);

    // An override holds for every request, the clear's normal included.
    auto stage = rt::make<Stage>(nullptr, 0xFFFFFF);
    renderer->stage_ = stage.get();
    // The remembered mode is still MULTIPLY at this point. Without the reset, the overridden
    // request would count as a repeat and the CLEAR operator set above would stay.
    renderer->blendMode_.reset();
    renderer->overrideBlendMode_ = B::MULTIPLY;
    renderer->clear_();
    EXPECT_EQ(native::plat_cairo_get_operator(cr()), 14);
    EXPECT_EQ(renderer->blendMode_, B::MULTIPLY);
}

// ---- Matrices

TEST_F(CairoRendererTest, RoundPixelsRoundsTranslationsOnly) {
    renderer->roundPixels_ = true;
    const struct {
        double in, out;
    } cases[] = {{10.5, 11}, {-10.5, -10}, {1e12, 2147483647}, {0.49, 0}};
    for (const auto& c : cases) {
        EXPECT_TRUE(renderer->applyMatrix(geom::Matrix(1.5, 0, 0, 2, c.in, c.in)));
        native::CairoMatrix m = native::plat_cairo_get_matrix(cr());
        EXPECT_EQ(m.x0, c.out);
        EXPECT_EQ(m.y0, c.out);
        EXPECT_EQ(m.xx, 1.5);
    }
}

TEST_F(CairoRendererTest, ApplyMatrixAddsTheWorldTransformOnItsOwnContextOnly) {
    // The world transform is applied after the given matrix: a shift of 10 is doubled and moved by
    // 5, giving 25. On a context passed in explicitly the world transform is left out, so the
    // shift stays 10 and the scale 1.
    renderer->setWorldTransform_(geom::Matrix(2, 0, 0, 2, 5, 0));
    renderer->applyMatrix(geom::Matrix(1, 0, 0, 1, 10, 0));
    EXPECT_EQ(native::plat_cairo_get_matrix(cr()).x0, 25);
    EXPECT_EQ(native::plat_cairo_get_matrix(cr()).xx, 2);
    auto other = rt::make<Cairo>(native::plat_cairo_image_create(4, 4));
    renderer->applyMatrix(geom::Matrix(1, 0, 0, 1, 10, 0), other.get());
    EXPECT_EQ(native::plat_cairo_get_matrix(other->native_()).x0, 10);
    EXPECT_EQ(native::plat_cairo_get_matrix(other->native_()).xx, 1);
}

TEST_F(CairoRendererTest, SingularOrNotFiniteTransformsDrawNothingAndKeepTheContext) {
    auto data = rt::make<BitmapData>(8, 8, false, 0xFF0000FF);
    auto flat = rt::make<Bitmap>(data);
    // A zero scale cannot be inverted, and the NaN position further down is not finite. Handing
    // either matrix to cairo would put the context into a lasting error state, and the red box
    // added last would not appear.
    flat->set_scaleX(0);
    flat->set_x(2);
    auto lost = box(0, 0, 10, 10, 0x00FF00);
    lost->set_x(std::numeric_limits<double>::quiet_NaN());
    auto after = box(40, 40, 10, 10, 0xFF0000);
    root->addChild(flat);
    root->addChild(lost);
    root->addChild(after);
    frame();
    EXPECT_EQ(pixel(3, 3), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(45, 45), 0xFFFF0000u);
    expectWholeClip();

    // A scroll rectangle or mask pushed with such a transform clips everything, and is popped.
    auto clipped = rt::make<Sprite>();
    clipped->addChild(box(0, 0, 20, 20, 0x0000FF));
    geom::Rectangle scroll(0, 0, 20, 20);
    clipped->set_scrollRect(&scroll);
    root->addChild(clipped);
    frame();
    // The transform is flattened by hand after the frame, with no update in between that could
    // restore it. The white paint below then removes what the frame drew.
    clipped->renderTransform_.a = 0;
    clipped->renderTransform_.d = 0;
    native::plat_cairo_set_source_rgba(cr(), 1, 1, 1, 1);
    native::plat_cairo_paint(cr());
    renderer->pushMaskObject_(*clipped);
    // Black is painted while the mask is pushed. With everything clipped none of it lands, so (5,
    // 5) stays white, and the pop has to bring back the full clip.
    native::plat_cairo_set_source_rgba(cr(), 0, 0, 0, 1);
    native::plat_cairo_paint(cr());
    renderer->popMaskObject_(*clipped);
    EXPECT_EQ(pixel(5, 5), 0xFFFFFFFFu);
    expectWholeClip();
}

TEST_F(CairoRendererTest, NearlySingularTransformsAreRefusedByTheirSmallestScale) {
    // Each direction's scale counts, not the axes' lengths: a rotation inside a one-axis squeeze keeps
    // both axes long and folds them onto one line.
    const double c = std::cos(0.28), s = std::sin(0.28);
    // The rows lie on both sides of the limits. In the first one the axes are about 0.28 and 0.96
    // long, yet the determinant is 1e-9, so the smallest scale is about 1e-9 and the matrix is
    // refused. The same shape with 1e-5 is taken. Large scales are limited as well: 1e5 passes,
    // while 2e6 is refused although its other scale is 1.
    struct Case {
        geom::Matrix m;
        bool taken;
    } cases[] = {
        {geom::Matrix(c * 1e-9, -s, s * 1e-9, c, 0, 0), false},  // rotated, then squeezed along x
        {geom::Matrix(1e-9, 0, 0, 1e-9, 0, 0), false},
        {geom::Matrix(2e6, 0, 0, 1, 0, 0), false},
        {geom::Matrix(1, 1, 1, 1 + 1e-9, 0, 0), false},  // long axes, nearly parallel
        {geom::Matrix(c * 1e-5, -s, s * 1e-5, c, 0, 0), true},
        {geom::Matrix(c, s, -s, c, 3, 4), true},
        {geom::Matrix(1e5, 0, 0, 1e-5, 0, 0), true},
    };
    for (const Case& k : cases) {
        // The return value says whether the matrix was taken. The status has to stay 0 for refused
        // rows too, since one bad matrix reaching cairo would spoil the context for the rows after
        // it.
        EXPECT_EQ(renderer->applyMatrix(k.m), k.taken) << k.m.a << " " << k.m.b << " " << k.m.c << " " << k.m.d;
        EXPECT_EQ(native::plat_cairo_status(cr()), 0);
    }

    // A rotated sprite inside one squeezed to a billionth along x, drawn plain and then from its cache:
    // nothing shows, the context stays usable and the next object is drawn.
    auto squeezed = rt::make<Sprite>();
    auto rotated = rt::make<Sprite>();
    rotated->get_graphics().beginFill(0x0000FF);
    rotated->get_graphics().drawCircle(4, 4, 4);
    rotated->set_rotation(-16);
    squeezed->addChild(rotated);
    squeezed->set_scaleX(1e-9);
    root->addChild(squeezed);
    root->addChild(box(40, 40, 10, 10, 0xFF0000));
    for (bool cached : {false, true}) {
        rotated->set_cacheAsBitmap(cached);
        frame();
        EXPECT_EQ(pixel(45, 45), 0xFFFF0000u) << cached;
        expectWholeClip();
        // The cache is drawn by a renderer with a context of its own, whose error would not show
        // in the main context's status. The condition skips the check when there is no such
        // renderer.
        if (auto cache = rt::cast<CairoRenderer>(rotated->cacheBitmapRenderer_)) {
            EXPECT_EQ(native::plat_cairo_status(cache->cairo->native_()), 0);
        }
    }
}

// ---- Masks and scroll rectangles

TEST_F(CairoRendererTest, ScrollRectangleAndMaskClipTogether) {
    auto holder = rt::make<Sprite>();
    holder->addChild(box(0, 0, 40, 40, 0xFF0000));
    geom::Rectangle scroll(0, 0, 30, 30);
    holder->set_scrollRect(&scroll);
    // The mask covers x 10 to 49 and y 0 to 19, which with the 30 × 30 scroll rectangle leaves x
    // 10 to 29 and y 0 to 19 visible. It is also a child of the root, placed after the holder, so
    // drawing it as an ordinary object would turn (15, 10) black.
    auto mask = box(10, 0, 40, 20, 0);
    root->addChild(holder);
    root->addChild(mask);
    holder->set_mask(mask);
    frame();
    EXPECT_EQ(pixel(15, 10), 0xFFFF0000u);  // in both
    EXPECT_EQ(pixel(5, 10), 0xFFFFFFFFu);   // outside the mask
    EXPECT_EQ(pixel(35, 10), 0xFFFFFFFFu);  // outside the scroll rectangle
    EXPECT_EQ(pixel(15, 25), 0xFFFFFFFFu);  // outside the mask
    expectWholeClip();
}

TEST_F(CairoRendererTest, ObjectDrawnIntoItsOwnCacheKeepsItsScrollRectangleButNotItsMask) {
    auto holder = rt::make<Sprite>();
    holder->addChild(box(0, 0, 40, 40, 0xFF0000));
    geom::Rectangle scroll(0, 0, 30, 30);
    holder->set_scrollRect(&scroll);
    auto mask = box(0, 0, 10, 10, 0);
    root->addChild(holder);
    root->addChild(mask);
    holder->set_mask(mask);
    root->update_(false, true);
    // The flag is set after the update and stays set through push and pop, so both see the same
    // state. It makes the push leave out the 10 × 10 mask and keep the 30 × 30 scroll rectangle.
    holder->isCacheBitmapRender_ = true;
    native::plat_cairo_set_source_rgba(cr(), 1, 1, 1, 1);
    native::plat_cairo_paint(cr());
    renderer->pushMaskObject_(*holder);
    // Cairo fixes a clip in device space when it is set, so resetting the matrix here does not
    // move the pushed clip.
    native::plat_cairo_identity_matrix(cr());
    native::plat_cairo_set_source_rgba(cr(), 0, 0, 0, 1);
    native::plat_cairo_paint(cr());
    renderer->popMaskObject_(*holder);
    EXPECT_EQ(pixel(20, 20), 0xFF000000u);  // outside the mask, inside the scroll rectangle
    EXPECT_EQ(pixel(35, 35), 0xFFFFFFFFu);
    expectWholeClip();
}

TEST_F(CairoRendererTest, MasksWithoutOutlineClipEverything) {
    for (int32_t type : {1, 8, 9}) {  // a plain object, a video, a tile map
        auto shape = box(0, 0, 40, 40, 0xFF0000);
        auto mask = box(0, 0, 40, 40, 0);
        // The mask keeps its real 40 × 40 drawing and changes type alone, so the empty clip
        // follows from the type. An ignored mask, or one used by its outline, would leave (20, 20)
        // red.
        mask->drawableType_ = type;
        root->removeChildren();
        root->addChild(shape);
        shape->set_mask(mask);
        root->addChild(mask);
        frame();
        EXPECT_EQ(pixel(20, 20), 0xFFFFFFFFu) << type;
        expectWholeClip();
    }
}

// ---- Draw paths

struct Checker {
    // A 2 × 2 checker of opaque red and blue.
    static rt::Ref<BitmapData> make() {
        auto data = rt::make<BitmapData>(2, 2, true, 0);
        // setPixel32 takes a signed value, and an opaque colour such as 0xFFFF0000 does not fit in
        // its positive range, hence the casts. All four pixels are set, so none of the initial
        // fill remains.
        data->setPixel32(0, 0, static_cast<int32_t>(0xFFFF0000u));
        data->setPixel32(1, 1, static_cast<int32_t>(0xFFFF0000u));
        data->setPixel32(1, 0, static_cast<int32_t>(0xFF0000FFu));
        data->setPixel32(0, 1, static_cast<int32_t>(0xFF0000FFu));
        return data;
    }
};

TEST_F(CairoRendererTest, BitmapSamplingFollowsSmoothing) {
    auto data = Checker::make();
    auto bitmap = rt::make<Bitmap>(data);
    bitmap->set_scaleX(4);
    bitmap->set_scaleY(4);
    root->addChild(bitmap);
    frame();
    // Each source pixel becomes a hard-edged 4 × 4 block. At (5, 2) the block indices are 1 and 0,
    // their sum is odd and the colour is blue. A blended edge would fail the exact comparison.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(pixel(x, y), ((x / 4 + y / 4) % 2 == 0) ? 0xFFFF0000u : 0xFF0000FFu) << x << "," << y;

    bitmap->smoothing = true;
    frame();
    Surface source = native::plat_cairo_image_create(2, 2);
    native::plat_cairo_fill_rect(source, {0, 0, 1, 1}, {1, 0, 0, 1});
    native::plat_cairo_fill_rect(source, {1, 1, 1, 1}, {1, 0, 0, 1});
    native::plat_cairo_fill_rect(source, {1, 0, 1, 1}, {0, 0, 1, 1});
    native::plat_cairo_fill_rect(source, {0, 1, 1, 1}, {0, 0, 1, 1});
    // The comparison covers the whole surface, so it also checks the soft edge where the enlarged
    // bitmap fades into the white around it.
    expectSameAs([&](const native::CairoContextHandle& o) {
        native::plat_cairo_set_matrix(o, {4, 0, 0, 4, 0, 0});
        auto pattern = native::plat_cairo_pattern_create_for_surface(source);
        native::plat_cairo_pattern_set_filter(pattern, cv::FILTER_GOOD);
        native::plat_cairo_set_source(o, pattern);
        native::plat_cairo_paint(o);
    });
}

TEST_F(CairoRendererTest, OpaqueBackgroundIsOpaqueAtHalfAlpha) {
    auto sprite = rt::make<Sprite>();
    sprite->opaqueBackground = 0x00FF00;
    // The fill has alpha 0: it gives the sprite a 20 × 20 extent without visible paint of its own.
    // The green can therefore only be the background, and with the sprite's alpha applied it would
    // be mixed with white.
    sprite->get_graphics().beginFill(0, 0);
    sprite->get_graphics().drawRect(0, 0, 20, 20);
    sprite->set_alpha(0.5);
    root->addChild(sprite);
    frame();
    EXPECT_EQ(pixel(10, 10), 0xFF00FF00u);
}

TEST_F(CairoRendererTest, ContainerDrawnFromItsCacheSkipsItsChildren) {
    auto holder = rt::make<Sprite>();
    holder->addChild(box(0, 0, 10, 10, 0xFF0000));
    holder->set_cacheAsBitmap(true);
    root->addChild(holder);
    frame();
    EXPECT_EQ(pixel(5, 5), 0xFFFF0000u);
    ASSERT_TRUE(holder->cacheBitmap_);
    // The child changes colour without marking anything: the cache is painted, not the child.
    rt::Ref<Shape> child = rt::cast<Shape>(holder->getChildAt(0));
    child->get_graphics().clear();
    child->get_graphics().beginFill(0x0000FF);
    child->get_graphics().drawRect(0, 0, 10, 10);
    // The child is marked for redrawing while its holder is marked as up to date, so a renderer
    // that went down to the child would pick up the new blue drawing.
    child->get_graphics().softwareDirty_ = true;
    holder->renderDirty_ = false;
    child->renderDirty_ = true;
    root->renderDirty_ = false;
    // Called directly instead of through frame(), so that no update runs between the changed flags
    // and the render.
    renderer->render_(*root);
    EXPECT_EQ(pixel(5, 5), 0xFFFF0000u);
    EXPECT_TRUE(child->renderDirty_);
}

TEST_F(CairoRendererTest, RenderDirtyIsClearedOnlyByAStagedRenderer) {
    auto child = box(0, 0, 10, 10, 0xFF0000);
    root->addChild(child);
    child->renderDirty_ = root->renderDirty_ = true;
    frame();
    EXPECT_TRUE(child->renderDirty_);
    EXPECT_TRUE(root->renderDirty_);
    auto stage = rt::make<Stage>(nullptr, 0xFFFFFF);
    // The renderer's own stage pointer makes the difference. The root is never added to this
    // stage, yet its flags are cleared in the second frame.
    renderer->stage_ = stage.get();
    frame();
    EXPECT_FALSE(child->renderDirty_);
    EXPECT_FALSE(root->renderDirty_);
}

TEST_F(CairoRendererTest, ButtonWithoutStateDrawsNothingAndFiresNothing) {
    auto button = box(0, 0, 20, 20, 0xFF0000);
    // The object still has the shape's red drawing, so a renderer that ignored the type would
    // paint (10, 10) red.
    button->drawableType_ = DisplayObjectRenderer::SIMPLE_BUTTON;
    int events = 0;
    button->addEventListener(events::RenderEvent::RENDER_CAIRO, events::EventListener([&](events::Event&) { ++events; }));
    root->addChild(button);
    frame();
    EXPECT_EQ(pixel(10, 10), 0xFFFFFFFFu);
    EXPECT_EQ(events, 0);
}

TEST_F(CairoRendererTest, BitmapDataDrawGoesThroughTheRenderer) {
    auto holder = rt::make<Sprite>();
    holder->addChild(box(2, 2, 4, 4, 0xFF0000));
    auto target = rt::make<BitmapData>(8, 8, true, 0);
    geom::Matrix shift(1, 0, 0, 1, 1, 0);
    // The child's left edge moves from x 2 to x 3. Without the matrix, (2, 3) would be red instead
    // of transparent. The holder is in no tree and gets no explicit update here.
    target->draw(holder.get(), &shift);
    EXPECT_EQ(static_cast<uint32_t>(target->getPixel32(3, 3)), 0xFFFF0000u);
    EXPECT_EQ(target->getPixel32(2, 3), 0);
}

// ---- Scale-9 grids

TEST_F(CairoRendererTest, ScaleNineSlicesFollowTheGrid) {
    // A 20 × 20 drawing, red on the left half and blue on the right, stretched to 40 × 40.
    auto make = [&](const geom::Rectangle& grid, double rotation, double x = 4) {
        auto sprite = rt::make<Sprite>();
        sprite->get_graphics().beginFill(0xFF0000);
        sprite->get_graphics().drawRect(0, 0, 10, 20);
        sprite->get_graphics().beginFill(0x0000FF);
        sprite->get_graphics().drawRect(10, 0, 10, 20);
        sprite->set_scale9Grid(&grid);
        sprite->set_scaleX(2);
        sprite->set_scaleY(2);
        sprite->set_rotation(rotation);
        sprite->set_x(x);
        sprite->set_y(4);
        root->removeChildren();
        root->addChild(sprite);
        frame();
        // Grids with empty parts can lead to slices of zero size, whose scale cannot be inverted.
        // Checking status and clip after every drawing ties an error to the grid that caused it.
        EXPECT_EQ(native::plat_cairo_status(cr()), 0);
        expectWholeClip();
    };
    // Zero grid width and height: nothing.
    make(geom::Rectangle(5, 5, 0, 0), 0);
    EXPECT_EQ(pixel(20, 20), 0xFFFFFFFFu);
    // Zero grid height: three columns, each the whole height.
    make(geom::Rectangle(5, 5, 10, 0), 0);
    EXPECT_EQ(pixel(6, 40), 0xFFFF0000u);   // left column (5 wide, unscaled)
    EXPECT_EQ(pixel(41, 40), 0xFF0000FFu);  // right column
    // The outer columns keep their 5 pixels, so the centre grows from 10 to 30 and covers x 9 to
    // 38. The colours meet in its middle, at x 24.
    EXPECT_EQ(pixel(20, 6), 0xFFFF0000u);   // centre column's red half, stretched
    EXPECT_EQ(pixel(28, 6), 0xFF0000FFu);
    // A narrow grid stretches its centre: the red half reaches x 34 (2 + 22 + 6 pixels from 4).
    make(geom::Rectangle(2, 2, 2, 2), 0);
    // Plain scaling by 2 would put the colour change at x 24, so red at x 30 shows that the slices
    // were used.
    EXPECT_EQ(pixel(30, 24), 0xFFFF0000u);
    EXPECT_EQ(pixel(38, 24), 0xFF0000FFu);
    // Rotated a quarter turn: painted the plain way, the red half covering y 4 to 24.
    make(geom::Rectangle(2, 2, 2, 2), 90, 44);
    // A quarter turn sends the drawing to the left of its origin, hence x 44 to cover 4 to 43. The
    // colours meet at y 24, as in plain scaling; with slices they would meet at y 34 and (24, 30)
    // would be red.
    EXPECT_EQ(pixel(24, 20), 0xFFFF0000u);
    EXPECT_EQ(pixel(24, 30), 0xFF0000FFu);
    // A grid starting at y 0 has an empty top row, which is skipped; the rest is drawn.
    make(geom::Rectangle(5, 0, 10, 10), 0);
    EXPECT_EQ(pixel(6, 6), 0xFFFF0000u);
    EXPECT_EQ(pixel(41, 40), 0xFF0000FFu);
}

// ---- Render protocol

TEST_F(CairoRendererTest, RenderListenerGetsCopiesAndTheRenderer) {
    auto shape = box(3, 4, 10, 10, 0xFF0000);
    shape->set_transform(shape->get_transform());
    geom::ColorTransform tint(1, 1, 1, 1, 10);
    shape->get_transform()->set_colorTransform(&tint);
    rt::Object* seen = nullptr;
    shape->addEventListener(events::RenderEvent::RENDER_CAIRO, events::EventListener([&](events::Event& e) {
        auto& event = static_cast<events::RenderEvent&>(e);
        seen = event.renderer.get();
        EXPECT_EQ(event.objectMatrix->tx, 3);
        EXPECT_EQ(event.objectColorTransform->redOffset, 10);
        // The listener overwrites what it was given. The shape's own values must still be 3 and 10
        // after the frame, so the event has to carry copies.
        event.objectMatrix->tx = 99;
        event.objectColorTransform->redOffset = 99;
    }));
    root->addChild(shape);
    frame();
    // This also proves that the listener ran. Without it, the checks inside the listener could be
    // skipped unnoticed.
    EXPECT_EQ(seen, renderer.get());
    EXPECT_EQ(shape->renderTransform_.tx, 3);
    EXPECT_EQ(shape->worldColorTransform_.redOffset, 10);

    // A renderer of another kind fires nothing.
    seen = nullptr;
    renderer->type_ = "other";
    renderer->renderEvent_(*shape);
    EXPECT_EQ(seen, nullptr);
}

TEST_F(CairoRendererTest, AlphaAndColourTransformComposition) {
    renderer->worldAlpha_ = 0.5;
    EXPECT_EQ(renderer->getAlpha_(0.5), 0.25);
    // Infinity times 0 is NaN, and every ordered comparison with NaN is false. The check is
    // therefore written as "not greater than 0", the form that also treats NaN as nothing to draw.
    renderer->worldAlpha_ = 1 / 0.0;
    EXPECT_FALSE(renderer->getAlpha_(0) > 0);
    geom::ColorTransform value(0.5);
    // With no world colour transform to apply, the argument itself comes back. Otherwise the
    // result is built in one member of the renderer, so the returned reference points to storage
    // shared between calls.
    EXPECT_EQ(&renderer->getColorTransform_(value), &value);
    renderer->worldColorTransform_ = geom::ColorTransform(0.5, 1, 1, 1, 10);
    const geom::ColorTransform& combined = renderer->getColorTransform_(value);
    EXPECT_EQ(&combined, &renderer->tempColorTransform_);
    // The multipliers combine to 0.5 × 0.5 = 0.25, while the world offset of 10 is added in full
    // and not halved by the object's multiplier.
    EXPECT_EQ(combined.redMultiplier, 0.25);
    EXPECT_EQ(combined.redOffset, 10);
}

// The answer has three states: yes, no and undecided. The second argument is an answer reached
// earlier, which some object types keep and others replace.
TEST_F(CairoRendererTest, HardwareCacheDecision) {
    auto withFilter = [] {
        auto s = rt::make<Shape>();
        s->set_filters({rt::make<filters::BlurFilter>()});
        return s;
    };
    auto sprite = rt::make<Sprite>();
    sprite->addChild(rt::make<Shape>());
    sprite->addChild(withFilter());
    // The filtered child comes second, so the search must go on past a plain one.
    EXPECT_EQ(renderer->shouldCacheHardware_(sprite.get(), std::nullopt), true);

    // Here the filter sits two levels down, and the answer stays undecided.
    auto grand = rt::make<Sprite>();
    auto middle = rt::make<Sprite>();
    middle->addChild(withFilter());
    grand->addChild(middle);
    EXPECT_EQ(renderer->shouldCacheHardware_(grand.get(), std::nullopt), std::nullopt);

    auto field = rt::make<Shape>();
    field->drawableType_ = DisplayObjectRenderer::TEXT_FIELD;
    // A text field answers no by itself but leaves an earlier yes standing. A tile map turns even
    // an earlier no into yes, and a null object is undecided whatever came before.
    EXPECT_EQ(renderer->shouldCacheHardware_(field.get(), std::nullopt), false);
    EXPECT_EQ(renderer->shouldCacheHardware_(field.get(), true), true);
    auto tilemap = rt::make<Shape>();
    tilemap->drawableType_ = DisplayObjectRenderer::TILEMAP;
    EXPECT_EQ(renderer->shouldCacheHardware_(tilemap.get(), false), true);
    EXPECT_EQ(renderer->shouldCacheHardware_(nullptr, true), std::nullopt);
}

// ---- The window's cairo context

struct CairoWindowRenderTest : plat::testing::ShellFixture {
    // This fixture does not derive from KiteTest, so it registers the kite classes itself once the
    // shell is set up.
    void SetUp() override {
        ShellFixture::SetUp();
        kite::registerClasses();
    }
};

TEST_F(CairoWindowRenderTest, StageDrawsIntoTheWindowsContextAcrossAResize) {
    auto w = open(attributes({{"width", 32}, {"height", 24}, {"context", attributes({{"type", "cairo"}})}}));
    ASSERT_TRUE(w && w->context && w->context->cairo);
    auto stage = rt::make<Stage>(nullptr, 0x0000FF);
    stage->addChild(box(4, 4, 8, 8, 0xFF0000));
    auto renderer = rt::make<CairoRenderer>();
    renderer->stage_ = stage.get();
    auto frame = [&] {
        w->backend_->render();
        // The context is taken from the window again in every frame, after the backend's render
        // call, so the renderer does not keep one from before a resize.
        renderer->cairo = w->context->cairo;
        stage->update_(false, true);
        renderer->clear_();
        renderer->render_(*stage);
        renderer->cleared_ = false;
        w->backend_->contextFlip();
        return w->readPixels();
    };
    auto rgba = [](const plat::graphics::Image& image, int x, int y) {
        // Rows are read as tightly packed with four bytes per pixel: in the 32-wide image, (6, 6)
        // starts at byte (6 × 32 + 6) × 4 = 792.
        const uint8_t* p = image.buffer->data->data() + (y * image.width + x) * 4;
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    auto pixels = frame();
    ASSERT_TRUE(pixels);
    EXPECT_EQ(rgba(*pixels, 6, 6), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(rgba(*pixels, 20, 20), (std::vector<int>{0, 0, 255, 255}));

    w->resize(40, 30);
    // Pending events are handled before the next frame so that it is drawn at the new size.
    plat::_internal::backend::native::plat_flush_events();
    pixels = frame();
    ASSERT_TRUE(pixels);
    // (38, 28) lies outside the old 32 × 24 area, so the stage colour there shows that the drawing
    // area has grown.
    EXPECT_EQ(rgba(*pixels, 38, 28), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(rgba(*pixels, 6, 6), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(w->context->cairo->get_status(), 0);
}

}  // namespace
}  // namespace kite::display
