#pragma once
// One touch point; x and y are fractions of the window's width and height.
#include "plat/app/EventTypes.h"

namespace plat::ui {

class Touch : public rt::Object {
public:
    Touch(double x, double y, int32_t id, double dx, double dy, double pressure, int32_t device);

    int32_t device = 0;
    double dx = 0;
    double dy = 0;
    int32_t id = 0;
    double pressure = 0;
    double x = 0;
    double y = 0;

    static rt::Ref<app::Event_plat_ui_Touch_Void> onCancel;
    static rt::Ref<app::Event_plat_ui_Touch_Void> onEnd;
    static rt::Ref<app::Event_plat_ui_Touch_Void> onMove;
    static rt::Ref<app::Event_plat_ui_Touch_Void> onStart;

    static void registerClass();
};

}  // namespace plat::ui
