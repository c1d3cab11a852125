// The stage takes window attributes of any shape from data files and the command line, and input values
// from the platform as they come. The first input byte picks whether the rest first builds an attribute
// record for a new display-level window; then every 10 bytes are one call of a stage handler with values
// that may be NaN, infinite, huge or unknown codes. Nothing may crash or be undefined; the stage's sizes
// stay integral and its input state names objects of its own tree or none.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "kite/Classes.h"
#include "kite/display/Application.h"
#include "kite/display/Graphics.h"
#include "kite/display/Sprite.h"
#include "kite/display/Stage.h"
#include "kite/display/Window.h"
#include "plat/Classes.h"
#include "plat/graphics/RenderContext.h"
#include "plat/ui/Touch.h"
#include "plat/ui/Window.h"
#include "plat/ui/_internal/NativeWindow.h"
#include "runtime/Anon.h"
#include "runtime/Thrown.h"

namespace {

using namespace kite::display;

struct World {
    rt::Ref<Application> app;
    rt::Ref<Window> window;
    rt::Ref<Sprite> a, b;
};

World& world() {
    static World w = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        plat::registerClasses();
        kite::registerClasses();
        World made;
        made.app = rt::make<Application>();
        auto attrs = rt::make<rt::Anon>();
        attrs->set("width", 64).set("height", 48);
        auto context = rt::make<rt::Anon>();
        context->set("type", "cairo");
        attrs->set("context", context);
        made.window = rt::cast<Window>(made.app->createWindow(attrs));
        if (!made.window || !made.window->stage) std::abort();
        made.window->onClose->removeAll();
        for (int i = 0; i < 2; ++i) {
            auto s = rt::make<Sprite>();
            s->get_graphics().beginFill(0);
            s->get_graphics().drawRect(0, 0, 20, 20);
            s->set_x(10 + 25 * i);
            s->set_tabEnabled(true);
            made.window->stage->addChild(s);
            (i ? made.b : made.a) = s;
        }
        return made;
    }();
    return w;
}

// A value of any kind from one byte and the bytes after it.
rt::Dynamic anyValue(uint8_t kind, const uint8_t* p) {
    double d;
    std::memcpy(&d, p, sizeof d);
    int32_t i;
    std::memcpy(&i, p, sizeof i);
    switch (kind % 7) {
        case 0: return rt::Dynamic();
        case 1: return rt::Dynamic(d);
        case 2: return rt::Dynamic(i);
        case 3: return rt::Dynamic((p[0] & 1) != 0);
        case 4: return rt::Dynamic(rt::String("x"));
        case 5: return rt::Dynamic(rt::make<rt::Anon>());
        default: return rt::Dynamic(std::numeric_limits<double>::quiet_NaN());
    }
}

void attributesWindow(const uint8_t* p, size_t n) {
    World& w = world();
    auto attrs = rt::make<rt::Anon>();
    const char* names[] = {"width", "height", "resizable", "parameters", "background"};
    for (size_t f = 0; f < 5 && (f + 1) * 9 <= n; ++f) {
        const uint8_t* at = p + f * 9;
        if (at[0] & 0x80) continue;  // absent
        rt::Dynamic v = anyValue(at[0], at + 1);
        if (f == 4) {
            auto context = rt::make<rt::Anon>();
            context->set("type", "cairo").set("background", v);
            attrs->set("context", context);
        } else if (f < 2) {
            // A window is really opened: keep it small whatever was asked.
            attrs->set(names[f], rt::Dynamic(v.isNumber() ? std::fmod(std::fabs(v.toNumber()), 64.0) : 0.0));
        } else {
            attrs->set(names[f], v);
        }
    }
    auto window = w.app->createWindow(attrs);
    if (!window) return;
    window->onClose->removeAll();
    auto stage = rt::cast<Window>(window)->stage;
    if (!stage || stage->stageWidth < 0 || stage->stageHeight < 0) std::abort();
    w.app->removeWindow_(window);
}

void call(Stage& s, plat::ui::Window* win, const uint8_t* p) {
    double d;
    std::memcpy(&d, p + 2, sizeof d);
    int32_t i;
    std::memcpy(&i, p + 2, sizeof i);
    double small = std::isfinite(d) ? std::fmod(d, 200.0) : d;
    int32_t button = static_cast<int8_t>(p[1]);
    switch (p[0] % 16) {
        case 0: s.onPlatMouseDown_(win, small, small, button); break;
        case 1: s.onPlatMouseUp_(win, small, small, button); break;
        case 2: s.onPlatMouseMove_(win, d, small); break;
        case 3: s.onPlatMouseWheel_(win, d, d, static_cast<plat::ui::MouseWheelMode>(p[1])); break;
        case 4: s.onPlatUpdate_(i); break;
        case 5: s.onPlatKeyDown_(win, i, p[1]); break;
        case 6: s.onPlatKeyUp_(win, i, p[1]); break;
        case 7: s.onPlatTextInput_(win, rt::String(std::string(reinterpret_cast<const char*>(p + 2), 4))); break;
        case 8: {
            auto touch = rt::make<plat::ui::Touch>(d, small, p[1] % 4, 0, 0, d, 0);
            switch (p[1] % 4) {
                case 0: s.onPlatTouchStart_(touch); break;
                case 1: s.onPlatTouchMove_(touch); break;
                case 2: s.onPlatTouchEnd_(touch); break;
                default: s.onPlatTouchCancel_(touch); break;
            }
            break;
        }
        case 9: s.setLogicalSize_(i, static_cast<int32_t>(p[1]) * (i & 0xFF)); break;
        case 10: s.set_scaleMode(static_cast<StageScaleMode>(p[1] % 6)); break;
        case 11: {
            kite::geom::Rectangle r(small, d, d, small);
            s.set_fullScreenSourceRect((p[1] & 1) ? &r : nullptr);
            break;
        }
        case 12: {
            win->width_ = i & 0x3FFF;
            win->height_ = (i >> 14) & 0x3FFF;
            win->fullscreen_ = p[1] & 1;
            s.onPlatWindowResize_(win, win->width_, win->height_);
            break;
        }
        case 13: {
            kite::geom::Rectangle r(d, small, small, d);
            auto& sprite = p[1] & 1 ? *world().a : *world().b;
            if (p[1] & 2) sprite.startDrag(p[1] & 4, (p[1] & 8) ? &r : nullptr);
            else sprite.stopDrag();
            break;
        }
        case 14: s.onPlatWindowFocusOut_(win); break;
        default: s.onPlatRender_(win->context); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = world();
    if (size == 0) return 0;
    size_t at = 1;
    if (data[0] & 1) {
        size_t n = std::min<size_t>(size - 1, 45);
        attributesWindow(data + 1, n);
        at += n;
    }
    Stage& stage = *w.window->stage;
    plat::ui::Window* win = w.window.get();
    // Every input starts from the stage's first size, so what it costs depends on its own calls, not on
    // the sizes an earlier input left behind.
    win->width_ = 64;
    win->height_ = 48;
    win->fullscreen_ = false;
    stage.set_fullScreenSourceRect(nullptr);
    stage.set_scaleMode(StageScaleMode::NO_SCALE);
    stage.setLogicalSize_(0, 0);
    stage.onPlatWindowResize_(win, 64, 48);
    for (; at + 10 <= size; at += 10) {
        try {
            call(stage, win, data + at);
        } catch (const rt::Thrown&) {
            // Documented errors (a listener's, a bad argument's) are fine; crashes are not.
        }
    }
    stage.stopDrag_(nullptr);
    stage.set_focus(nullptr);
    return 0;
}
