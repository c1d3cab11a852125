#pragma once
// The stage: the root container of the display tree and the one object that binds the tree to a platform
// window. It is a module of the application (updates, window creation, exit, gamepads and touches reach
// it from there), listens to every signal of its window, owns the renderer, the GPU context and four
// Stage3D layers, runs each frame, fits the tree to the window and routes all input into display events.
//
// Errors thrown by listeners pass one guard: while somebody listens for "uncaughtError" on the main
// loader info, a thrown value becomes that event, and only an unprevented one travels on.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "kite/display/DisplayObjectContainer.h"
#include "kite/display/StageAlign.h"
#include "kite/display/StageDisplayState.h"
#include "kite/display/StageQuality.h"
#include "kite/display/StageScaleMode.h"
#include "kite/geom/Matrix.h"
#include "plat/app/EventTypes.h"
#include "plat/app/IModule.h"
#include "runtime/Dynamic.h"

namespace plat::app {
class Application;
rt::Dynamic caughtValue_();
}  // namespace plat::app
namespace plat::graphics {
class RenderContext;
}
namespace plat::ui {
class Gamepad;
class Touch;
class Window;
}  // namespace plat::ui
namespace kite::display3D {
class Context3D;
}
namespace kite::events {
class Event;
class UncaughtErrorEvents;
}  // namespace kite::events
namespace kite::utils::_internal {
class TouchData;
}

namespace kite::display {

class DisplayObjectRenderer;
class Sprite;
class Stage3D;

class Stage : public DisplayObjectContainer, public plat::app::IModule {
public:
    using Stack = std::vector<rt::Ref<DisplayObject>>;

    // Sets the fields only; constructed_() publishes the stage (layers, size, root clip).
    explicit Stage(plat::ui::Window* window, std::optional<int32_t> color = std::nullopt);
    ~Stage() override;
    void constructed_() override;

    std::optional<StageAlign> align = StageAlign::TOP_LEFT;
    bool allowsFullScreen = true;
    bool allowsFullScreenInteractive = true;
    plat::app::Application* application = nullptr;  // the application outlives its windows' stages
    rt::Ref<display3D::Context3D> context3D;
    bool showDefaultContextMenu = true;
    geom::Rectangle softKeyboardRect;
    std::vector<rt::Ref<Stage3D>> stage3Ds;
    bool stageFocusRect = true;
    int32_t stageHeight = 0;
    int32_t stageWidth = 0;
    plat::ui::Window* window = nullptr;  // cleared when the window closes

    bool clearBeforeRender_ = true;
    int32_t color_ = static_cast<int32_t>(0xFFFFFFFF);
    std::vector<double> colorSplit_{255, 255, 255};
    double contentsScaleFactor_ = 1;
    int32_t currentTabOrderIndex_ = 0;
    int32_t deltaTime_ = 0;
    geom::Matrix displayMatrix_;
    std::optional<StageDisplayState> displayState_ = StageDisplayState::NORMAL;
    std::optional<geom::Rectangle> dragBounds_;
    rt::Ref<Sprite> dragObject_;
    double dragOffsetX_ = 0;
    double dragOffsetY_ = 0;
    rt::Ref<InteractiveObject> focus_;
    bool forceRender_ = false;
    std::optional<geom::Rectangle> fullScreenSourceRect_;
    bool invalidated_ = false;
    int32_t lastClickTime_ = 0;
    rt::Ref<InteractiveObject> lastClickTarget_;
    int32_t logicalHeight_ = 0;
    int32_t logicalWidth_ = 0;
    bool macKeyboard_ = false;
    rt::Ref<InteractiveObject> mouseDownLeft_;
    rt::Ref<InteractiveObject> mouseDownMiddle_;
    rt::Ref<InteractiveObject> mouseDownRight_;
    Stack mouseOutStack_;
    rt::Ref<InteractiveObject> mouseOverTarget_;
    double mouseX_ = 0;
    double mouseY_ = 0;
    bool pendingMouseEvent_ = false;
    int32_t pendingMouseX_ = 0;
    int32_t pendingMouseY_ = 0;
    std::optional<StageQuality> quality_ = StageQuality::HIGH;
    rt::Ref<DisplayObjectRenderer> renderer_;
    bool rendering_ = false;
    Stack rollOutStack_;
    std::optional<StageScaleMode> scaleMode_ = StageScaleMode::NO_SCALE;
    std::map<int32_t, rt::Ref<utils::_internal::TouchData>> touchData_;
    bool transparent_ = false;
    rt::Ref<events::UncaughtErrorEvents> uncaughtErrorEvents_;
    bool wasFullscreen_ = false;
    rt::Ref<plat::ui::Touch> primaryTouch_;

    // ---- Properties
    int32_t get_color() const { return color_; }
    std::optional<int32_t> set_color(std::optional<int32_t> value);
    double get_contentsScaleFactor() const { return contentsScaleFactor_; }
    std::optional<StageDisplayState> get_displayState() const { return displayState_; }
    std::optional<StageDisplayState> set_displayState(std::optional<StageDisplayState> value);
    const rt::Ref<InteractiveObject>& get_focus() const { return focus_; }
    rt::Ref<InteractiveObject> set_focus(const rt::Ref<InteractiveObject>& value);
    double get_frameRate() const;
    double set_frameRate(double value);
    int32_t get_fullScreenHeight() const;
    int32_t get_fullScreenWidth() const;
    std::optional<geom::Rectangle> get_fullScreenSourceRect() const { return fullScreenSourceRect_; }
    std::optional<geom::Rectangle> set_fullScreenSourceRect(const geom::Rectangle* value);
    std::optional<StageQuality> get_quality() const { return quality_; }
    std::optional<StageQuality> set_quality(std::optional<StageQuality> value);
    std::optional<StageScaleMode> get_scaleMode() const { return scaleMode_; }
    std::optional<StageScaleMode> set_scaleMode(std::optional<StageScaleMode> value);

    // ---- Overrides of the display operations
    bool dispatchEvent_(events::Event& event) override;
    void invalidate() override;
    geom::Point localToGlobal(const geom::Point& point) override;
    bool getInteractive_(std::vector<rt::Ref<DisplayObject>>* stack) override;
    geom::Point& globalToLocal_(const geom::Point& global, geom::Point& local) override;
    void update_(bool transformOnly, bool updateChildren) override;
    double set_height(double value) override;
    double get_mouseX() override { return mouseX_; }
    double get_mouseY() override { return mouseY_; }
    double set_rotation(double value) override;
    double set_scaleX(double value) override;
    double set_scaleY(double value) override;
    rt::Ref<geom::Transform> set_transform(const rt::Ref<geom::Transform>& value) override;
    double set_width(double value) override;
    double set_x(double value) override;
    double set_y(double value) override;
    bool get_tabEnabled() override { return false; }
    bool set_tabEnabled(bool value) override;
    int32_t get_tabIndex() override { return -1; }
    int32_t set_tabIndex(int32_t value) override;

    // ---- Module, wiring, renderer
    void registerPlatModule_(plat::app::Application* application) override;
    void unregisterPlatModule_(plat::app::Application* application) override;
    void onPlatCreateWindow_(rt::Ref<plat::ui::Window> window);
    void onPlatWindowCreate_(plat::ui::Window* window);
    void createRenderer_();
    void onPlatGamepadConnect_(rt::Ref<plat::ui::Gamepad> gamepad);

    // ---- Frame cycle, window events, errors
    void onPlatUpdate_(int32_t deltaTime);
    void onPlatRender_(rt::Ref<plat::graphics::RenderContext> context);
    void onPlatRenderContextLost_();
    void onPlatRenderContextRestored_(rt::Ref<plat::graphics::RenderContext> context);
    void onPlatModuleExit_(int32_t code);
    void onPlatWindowActivate_(plat::ui::Window* window);
    void onPlatWindowClose_(plat::ui::Window* window);
    // Lets go of the objects the pointer and focus were on, the stage itself among them: called when its
    // window goes, as a stage that holds itself would never be freed.
    void dropInputTargets_();
    void onPlatWindowDeactivate_(plat::ui::Window* window);
    void onPlatWindowDropFile_(plat::ui::Window* window, rt::String file);
    void onPlatWindowEnter_(plat::ui::Window* window);
    void onPlatWindowExpose_(plat::ui::Window* window);
    void onPlatWindowFocusIn_(plat::ui::Window* window);
    void onPlatWindowFocusOut_(plat::ui::Window* window);
    void onPlatWindowLeave_(plat::ui::Window* window);
    void onPlatWindowMinimize_(plat::ui::Window* window);
    void onPlatWindowMove_(plat::ui::Window* window, double x, double y);
    void broadcastEvent_(events::Event& event);
    // How many stages exist. While there is one, an object's stage is that one or none, so a broadcast
    // need not read each object's stage to pass by those of another.
    static inline int32_t liveStages_ = 0;
    // Reports a thrown value as "uncaughtError"; returns when a listener prevented it, else prints it
    // and throws the same value again.
    void handleError_(const rt::Dynamic& error);
    bool guardEnabled_() const;

    // ---- Sizing and full screen
    void resize_();
    void setLogicalSize_(int32_t width, int32_t height);
    void onPlatWindowFullscreen_(plat::ui::Window* window);
    void onPlatWindowResize_(plat::ui::Window* window, int32_t width, int32_t height);
    void onPlatWindowRestore_(plat::ui::Window* window);

    // ---- Mouse
    void onPlatMouseDown_(plat::ui::Window* window, double x, double y, int32_t button);
    void onPlatMouseUp_(plat::ui::Window* window, double x, double y, int32_t button);
    void onPlatMouseMove_(plat::ui::Window* window, double x, double y);
    void onPlatMouseMoveRelative_(plat::ui::Window* window, double x, double y);
    void onPlatMouseWheel_(plat::ui::Window* window, double deltaX, double deltaY, plat::ui::MouseWheelMode mode);
    void dispatchPendingMouseEvent_();
    void onMouse_(const rt::String& type, double x, double y, int32_t button);
    void onMouseWheel_(double deltaX, double deltaY, plat::ui::MouseWheelMode mode);
    void dispatchStack_(events::Event& event, const Stack& stack);
    bool dispatchTarget_(events::EventDispatcher* target, events::Event& event);

    // ---- Keyboard, focus, text
    void onPlatKeyDown_(plat::ui::Window* window, int32_t keyCode, int32_t modifier);
    void onPlatKeyUp_(plat::ui::Window* window, int32_t keyCode, int32_t modifier);
    void onKey_(const rt::String& type, int32_t keyCode, int32_t modifier);
    void onPlatTextInput_(plat::ui::Window* window, rt::String text);
    void onPlatTextEdit_(plat::ui::Window* window, rt::String text, int32_t start, int32_t length);

    // ---- Drag and gamepads
    void startDrag_(Sprite* sprite, bool lockCenter, const geom::Rectangle* bounds);
    void drag_(geom::Point& point);
    void stopDrag_(Sprite* sprite);
    void onPlatGamepadAxisMove_(rt::Ref<plat::ui::Gamepad> gamepad, int32_t axis, double value);
    void onPlatGamepadButtonDown_(rt::Ref<plat::ui::Gamepad> gamepad, int32_t button);
    void onPlatGamepadButtonUp_(rt::Ref<plat::ui::Gamepad> gamepad, int32_t button);
    void onPlatGamepadDisconnect_(rt::Ref<plat::ui::Gamepad> gamepad);

    // ---- Touch
    void onPlatTouchStart_(rt::Ref<plat::ui::Touch> touch);
    void onPlatTouchMove_(rt::Ref<plat::ui::Touch> touch);
    void onPlatTouchEnd_(rt::Ref<plat::ui::Touch> touch);
    void onPlatTouchCancel_(rt::Ref<plat::ui::Touch> touch);
    void onTouch_(const rt::String& type, const rt::Ref<plat::ui::Touch>& touch, bool isPrimaryTouchPoint);

    static void registerClass();

private:
    // The frame cycle's own events, reused while no listener kept one.
    std::array<rt::Ref<events::Event>, 4> frameEvents_;

    bool matches_(const plat::ui::Window* window) const { return this->window && this->window == window; }
    // Runs the call under the error guard: unprotected while nobody listens for "uncaughtError";
    // otherwise a thrown value goes to handleError_, and the result tells whether the call completed.
    template <class F>
    bool guarded_(F&& call);
    // The hit target under a stage point with its chain, outermost first.
    rt::Ref<InteractiveObject> hitTarget_(double x, double y, bool shapeFlag, Stack& stack);
    // The focus chain of the focused object (or of the stage), ordered from the stage.
    Stack focusChain_();
    void tabStep_(int32_t modifier);
    void releaseTouches_();
    void dragStep_(geom::Point& point);
    // The window's size in device pixels.
    int32_t deviceWidth_() const;
    int32_t deviceHeight_() const;
};

template <class F>
bool Stage::guarded_(F&& call) {
    if (!guardEnabled_()) {
        call();
        return true;
    }
    try {
        call();
        return true;
    } catch (...) {
        handleError_(plat::app::caughtValue_());
        return false;
    }
}

}  // namespace kite::display
