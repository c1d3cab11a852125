/*
 * Holds the data of one touch point and four static signals, shared by all touches, for its start,
 * move, end and cancellation. Nothing here dispatches them or keeps a list of active touches.
 */
#include "plat/ui/Touch.h"

#include "runtime/ClassBuilder.h"

namespace plat::ui {

rt::Ref<app::Event_plat_ui_Touch_Void> Touch::onCancel = rt::make<app::Event_plat_ui_Touch_Void>();
rt::Ref<app::Event_plat_ui_Touch_Void> Touch::onEnd = rt::make<app::Event_plat_ui_Touch_Void>();
rt::Ref<app::Event_plat_ui_Touch_Void> Touch::onMove = rt::make<app::Event_plat_ui_Touch_Void>();
rt::Ref<app::Event_plat_ui_Touch_Void> Touch::onStart = rt::make<app::Event_plat_ui_Touch_Void>();

// Five of the seven parameters are doubles, so swapped arguments still compile: the position comes
// first, then id, the deltas, pressure and device. The fields are declared in another order.
Touch::Touch(double x, double y, int32_t id, double dx, double dy, double pressure, int32_t device)
    : device(device), dx(dx), dy(dy), id(id), pressure(pressure), x(x), y(y) {}

void Touch::registerClass() {
    // Fresh signal objects on reset leave behind the listeners added before it; code that kept a
    // reference to an old signal no longer shares it with Touch.
    rt::Registry::addResetHook([] {
        onCancel = rt::make<app::Event_plat_ui_Touch_Void>();
        onEnd = rt::make<app::Event_plat_ui_Touch_Void>();
        onMove = rt::make<app::Event_plat_ui_Touch_Void>();
        onStart = rt::make<app::Event_plat_ui_Touch_Void>();
    });
    rt::ClassBuilder<Touch>("plat.ui.Touch")
        .constructor<double, double, int32_t, double, double, double, int32_t>()
        .field("device", &Touch::device)
        .field("dx", &Touch::dx)
        .field("dy", &Touch::dy)
        .field("id", &Touch::id)
        .field("pressure", &Touch::pressure)
        .field("x", &Touch::x)
        .field("y", &Touch::y)
        .staticField("onCancel", &onCancel)
        .staticField("onEnd", &onEnd)
        .staticField("onMove", &onMove)
        .staticField("onStart", &onStart);
}

}  // namespace plat::ui
