#pragma once
// Stand-in for the stage: the root container that a window owns, its own stage, a module of the
// application, with the root movie clip as child 0. It keeps the focus, the last pointer position and
// the sprite being dragged. Errors are never routed to listeners here: no uncaught-error dispatcher
// exists yet. The stage work replaces it.
#include <cstdint>
#include <vector>

#include "kite/display/DisplayObjectContainer.h"
#include "plat/app/IModule.h"
#include "runtime/Dynamic.h"

namespace plat::ui {
class Window;
}
namespace kite::display3D {
class Context3D;
}

namespace kite::display {

class Sprite;

class Stage : public DisplayObjectContainer, public plat::app::IModule {
public:
    Stage(plat::ui::Window* window, int32_t color);
    ~Stage() override;

    plat::ui::Window* window;  // the owning window outlives its stage's use
    int32_t color;
    double mouseX_ = 0;
    double mouseY_ = 0;
    rt::Ref<Sprite> dragObject_;
    // Read by the renderers: whether a frame starts by painting the stage colour, and that colour's
    // red, green and blue as fractions 0 to 1.
    bool clearBeforeRender_ = true;
    std::vector<double> colorSplit_;

    const rt::Ref<InteractiveObject>& get_focus() const { return focus_; }
    const rt::Ref<InteractiveObject>& set_focus(const rt::Ref<InteractiveObject>& value) { return focus_ = value; }
    // Starts and stops dragging the sprite with the pointer.
    void startDrag_(Sprite* sprite, bool lockCenter, const geom::Rectangle* bounds);
    void stopDrag_(Sprite* sprite);
    // The GPU context of the stage; a context compares itself with it to know whether it is the stage's.
    rt::Ref<display3D::Context3D> context3D;

    // True while a listener for "uncaughtError" exists; none can exist in this stand-in.
    bool uncaughtErrorEventsEnabled_() const { return false; }
    // Reports an error thrown in start-up code; with no listener it is thrown on.
    [[noreturn]] void handleError_(const rt::Dynamic& error);

    void registerPlatModule_(plat::app::Application* application) override;
    void unregisterPlatModule_(plat::app::Application* application) override;

    static void registerClass();

private:
    rt::Ref<InteractiveObject> focus_;
};

}  // namespace kite::display
