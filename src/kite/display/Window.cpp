/*
 * Gives a platform window its display stage, built from the window's attribute object. The
 * constructor only passes its arguments to the base class; constructed_ runs the base step, makes
 * the stage, then applies parameters, size and scale mode before the application receives it as a
 * module. The destructor has the stage drop its input targets.
 */
#include "kite/display/Window.h"

#include "kite/display/LoaderInfo.h"
#include "kite/display/Stage.h"
#include "plat/app/Application.h"
#include "runtime/Anon.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"
#include "runtime/Reflect.h"

namespace kite::display {

namespace {

// An attribute number as an int: doubles truncate, a bool is 0 or 1, anything else (absent too) is 0.
int32_t attributeInt(const rt::Dynamic& value) {
    if (value.isBool()) return value.asBool() ? 1 : 0;
    if (value.isNumber()) return rt::num::truncToInt32(value.asDouble());
    return 0;
}

}  // namespace

Window::Window(plat::app::Application* application, rt::Ref<rt::Anon> attributes)
    : plat::ui::Window(application, std::move(attributes)) {}

Window::~Window() {
    // The stage is still null if the window goes before constructed_ has made one.
    if (stage) stage->dropInputTargets_();
}

void Window::constructed_() {
    plat::ui::Window::constructed_();
    const rt::Ref<rt::Anon>& attrs = attributes_;
    // White stays only when the context has no background field: a null there gives nullopt, and a
    // string gives 0.
    std::optional<int32_t> background = 0xFFFFFF;
    rt::Dynamic context = attrs ? attrs->get("context") : rt::Dynamic();
    if (rt::Reflect::hasField(context, "background")) {
        rt::Dynamic value = rt::Reflect::field(context, "background");
        background = value.isNull() ? std::nullopt : std::optional<int32_t>(attributeInt(value));
    }
    stage = rt::make<Stage>(this, background);
    // The base class has its own field of this name, so both are set to the same stage.
    plat::ui::Window::stage = rt::Dynamic(stage);
    if (attrs && attrs->has("parameters")) {
        try {
            auto info = rt::cast<LoaderInfo>(stage->get_loaderInfo());
            auto parameters = attrs->get("parameters").as<rt::Anon>();
            if (info && parameters) info->parameters = parameters;
        } catch (...) {
            // Parameters that the loader info cannot take are dropped; the window opens all the same.
        }
    }
    stage->setLogicalSize_(attributeInt(attrs ? attrs->get("width") : rt::Dynamic()),
                           attributeInt(attrs ? attrs->get("height") : rt::Dynamic()));
    if (attrs && attrs->has("resizable")) {
        rt::Dynamic resizable = attrs->get("resizable");
        // Null, false and 0 land here, as does 0.5, which truncates to 0; an absent attribute
        // leaves the stage's scale mode alone.
        if (resizable.isNull() || attributeInt(resizable) == 0) stage->set_scaleMode(StageScaleMode::SHOW_ALL);
    }
    if (application) application->addModule(stage.get());
}

void Window::registerClass() {
    rt::ClassBuilder<Window>("kite.display.Window", rt::Registry::classOf<plat::ui::Window>())
        .constructor<plat::app::Application*, rt::Ref<rt::Anon>>()
        .field("stage", &Window::stage);
}

}  // namespace kite::display
