// Display trees built from fuzz bytes, drawn by the software renderer into a small cairo surface:
// transforms with 0, NaN and huge values, masks, scroll rectangles, scale-9 grids, blend modes, alphas,
// cached bitmaps and filters (blurs, glows and shadows up to blur and strength 1e9). After every frame
// cairo must still be usable and the clip must be the whole surface again (every push popped).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "FuzzInput.h"
#include "Registered.h"
#include "kite/Classes.h"
#include "kite/display/Bitmap.h"
#include "kite/display/BitmapData.h"
#include "kite/display/CairoRenderer.h"
#include "kite/display/Graphics.h"
#include "kite/display/Shape.h"
#include "kite/display/Sprite.h"
#include "kite/display/Stage.h"
#include "kite/filters/BlurFilter.h"
#include "kite/filters/DropShadowFilter.h"
#include "kite/filters/GlowFilter.h"
#include "plat/_internal/backend/native/CairoContext.h"
#include "plat/graphics/cairo/Cairo.h"

namespace {

using namespace kite::display;
namespace native = plat::_internal::backend::native;

void check(bool ok) {
    if (!ok) std::abort();
}

struct Reader : fuzz::Input {
    using fuzz::Input::Input;
    // A value worth testing: small numbers, zero, NaN, tiny and large ones.
    double value() {
        // Selectors 0 to 4 each give one special value and 5 to 15 share the default, so 11 of the
        // 16 selectors give a small number.
        switch (below(16)) {
            case 0: return 0;
            case 1: return std::numeric_limits<double>::quiet_NaN();
            case 2: return -1e4;
            case 3: return 1e4;
            case 4: return 1e-9;
            default: return range(-16, 48);
        }
    }
};

}  // namespace

// The first bytes build a tree of one to eight objects and the rest are read as operations on it.
// Only operation 11 draws, so property changes pile up between frames, and an input without it
// runs the setters alone.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::startInput();
    // The raster cap of a small GPU.
    Graphics::maxTextureWidth = Graphics::maxTextureHeight = 256;
    {
        // Everything made for the input lives in this inner block, so the local references are
        // released before fuzz::endInput runs.
        Reader in(data, size);
        auto surface = native::plat_cairo_image_create(32, 32);
        auto cairo = rt::make<plat::graphics::cairo::Cairo>(surface);
        auto renderer = rt::make<CairoRenderer>(cairo);
        auto stage = rt::make<Stage>(nullptr, 0xFFFFFF);
        renderer->stage_ = stage.get();
        renderer->roundPixels_ = in.flag();
        // Every Bitmap in the tree shares this one. Its top byte 0x80 is an alpha of 128 out of
        // 255, and the literal is above the int32 maximum, hence the cast.
        auto bitmapData = rt::make<BitmapData>(4, 4, true, static_cast<int32_t>(0x80FF0000u));
        // Index 0 is the stage. It can be picked as a parent, but the operations below pick from
        // index 1 up, so they never set the stage's own properties.
        std::vector<rt::Ref<DisplayObject>> all{stage};
        // At least one object is needed, as all.size() - 1 is the bound of later picks and must
        // not be 0.
        const int count = 1 + in.below(8);
        for (int i = 0; i < count; ++i) {
            rt::Ref<DisplayObject> o;
            switch (in.below(3)) {
                case 0: {
                    auto s = rt::make<Shape>();
                    s->get_graphics().beginFill(0x00FF00, 0.5);
                    s->get_graphics().drawRect(in.value(), in.value(), in.value(), in.value());
                    o = s;
                    break;
                }
                case 1: {
                    auto s = rt::make<Sprite>();
                    s->get_graphics().beginFill(0x0000FF);
                    s->get_graphics().drawCircle(4, 4, 4);
                    o = s;
                    break;
                }
                default: o = rt::make<Bitmap>(bitmapData, std::nullopt, in.flag()); break;
            }
            // The new object is not in the list yet, so it can only go under an earlier one and
            // the tree gets no loops. A pick that is not a container casts to null, and the stage
            // takes the child.
            auto parent = rt::cast<DisplayObjectContainer>(all[in.below(all.size())]);
            if (!parent) parent = stage;
            parent->addChild(o);
            all.push_back(o);
        }
        while (!in.empty()) {
            const auto& o = all[1 + in.below(all.size() - 1)];
            switch (in.below(12)) {
                case 0: o->set_x(in.value()); break;
                case 1: o->set_y(in.value()); break;
                case 2: o->set_scaleX(in.value()); break;
                case 3: o->set_rotation(in.value()); break;
                case 4: o->set_alpha(in.value()); break;
                case 5: {
                    kite::geom::Rectangle r(in.value(), in.value(), in.value(), in.value());
                    o->set_scrollRect(&r);
                    break;
                }
                case 6: {
                    kite::geom::Rectangle r(in.value(), in.value(), in.value(), in.value());
                    o->set_scale9Grid(&r);
                    break;
                }
                case 7: o->set_blendMode(static_cast<BlendMode>(in.below(15))); break;
                case 8: o->set_cacheAsBitmap(in.flag()); break;
                case 9: {
                    // Blurs, glows and shadows, some of blur and strength 1e9 and quality 2^31 - 1.
                    auto amount = [&] { return in.below(4) == 0 ? 1e9 : in.value(); };
                    const int32_t quality = in.below(4) == 0 ? 2147483647 : 1 + in.below(3);
                    rt::Ref<kite::filters::BitmapFilter> filter;
                    switch (in.below(3)) {
                        case 0: filter = rt::make<kite::filters::BlurFilter>(amount(), amount(), quality); break;
                        case 1:
                            filter = rt::make<kite::filters::GlowFilter>(0xFF0000, 1, amount(), amount(), amount(),
                                                                         quality, in.flag(), in.flag());
                            break;
                        default:
                            filter = rt::make<kite::filters::DropShadowFilter>(in.value(), in.value(), 0x0000FF, 1,
                                                                               amount(), amount(), amount(), quality,
                                                                               in.flag(), in.flag(), in.flag());
                            break;
                    }
                    o->set_filters({filter});
                    break;
                }
                case 10: {
                    // Masks are leaves without masks of their own, outside the target's ancestors: the
                    // update pass follows masks and does not support cycles through them.
                    const auto& mask = all[1 + in.below(all.size() - 1)];
                    // Keeps masks one level deep. If A is masked by B, then B is turned down as a
                    // target through isMask_, and A is turned down as a mask through get_mask.
                    bool allowed = !rt::cast<DisplayObjectContainer>(mask) && !mask->get_mask() && !o->isMask_;
                    // The walk starts at the target itself, so this also stops an object from
                    // masking itself.
                    for (DisplayObject* p = o.get(); p; p = p->parent) allowed = allowed && p != mask.get();
                    if (allowed) o->set_mask(mask);
                    break;
                }
                default: {
                    stage->update_(false, true);
                    renderer->clear_();
                    renderer->render_(*stage);
                    // Cairo keeps a context's first error until the context is destroyed, so one
                    // check after the frame also catches a failure in an earlier call. 0 is
                    // CAIRO_STATUS_SUCCESS.
                    check(native::plat_cairo_status(cairo->native_()) == 0);
                    // Cairo gives clip extents in user space, so a transform left by the renderer
                    // would distort them: under a scale of 2 the full 32 pixels would read as 16.
                    native::plat_cairo_identity_matrix(cairo->native_());
                    native::CairoRect clip = native::plat_cairo_clip_extents(cairo->native_());
                    // Clipping only narrows the region until it is restored or reset, so a
                    // leftover push that cuts into the surface shows up here as smaller extents.
                    check(clip.x == 0 && clip.y == 0 && clip.width == 32 && clip.height == 32);
                    break;
                }
            }
        }
    }
    fuzz::endInput();
    return 0;
}
