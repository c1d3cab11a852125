/*
 * Tracks joysticks by native id and gives script code their signals and properties. connect_
 * registers a new object and announces it on the static onConnect; disconnect_ marks it,
 * unregisters it and fires its own onDisconnect. Descriptive values such as the name or the number
 * of axes come from the native layer when they are read, with the stored id as the key.
 */
#include "plat/ui/Joystick.h"

#include "plat/_internal/backend/native/SdlInput.h"
#include "runtime/ClassBuilder.h"

namespace plat::ui {

namespace native = plat::_internal::backend::native;

std::map<int32_t, rt::Ref<Joystick>> Joystick::devices;
// Made during static initialization, so listeners can be added before registerClass runs.
rt::Ref<app::Event_plat_ui_Joystick_Void> Joystick::onConnect = rt::make<app::Event_plat_ui_Joystick_Void>();

Joystick::Joystick(int32_t id)
    : id(id),
      onAxisMove(rt::make<app::Event_Int_Float_Void>()),
      onButtonDown(rt::make<app::Event_Int_Void>()),
      onButtonUp(rt::make<app::Event_Int_Void>()),
      onDisconnect(rt::make<app::Event_Void_Void>()),
      onHatMove(rt::make<app::Event_Int_plat_ui_JoystickHatPosition_Void>()),
      onTrackballMove(rt::make<app::Event_Int_Float_Float_Void>()) {}

rt::String Joystick::get_guid() {
    auto s = native::plat_joystick_get_device_guid(id);
    // An empty optional from the native layer becomes a default-constructed String.
    return s ? rt::String(*s) : rt::String();
}
rt::String Joystick::get_name() {
    auto s = native::plat_joystick_get_device_name(id);
    return s ? rt::String(*s) : rt::String();
}
// The four counts are fetched anew on each call and nothing here looks at connected, so a caller
// still holding a disconnected joystick asks the native layer with its old id.
int32_t Joystick::get_numAxes() { return native::plat_joystick_get_num_axes(id); }
int32_t Joystick::get_numButtons() { return native::plat_joystick_get_num_buttons(id); }
int32_t Joystick::get_numHats() { return native::plat_joystick_get_num_hats(id); }
int32_t Joystick::get_numTrackballs() { return native::plat_joystick_get_num_trackballs(id); }

void Joystick::connect_(int32_t id) {
    // Calling connect_(3) twice makes one object and one onConnect dispatch. After disconnect_(3),
    // a further connect_(3) makes a new object; the old one keeps connected == false.
    if (devices.count(id)) return;
    auto j = rt::make<Joystick>(id);
    // Registered first, so that onConnect listeners see the joystick in devices.
    devices[id] = j;
    onConnect->dispatch(j);
}

void Joystick::disconnect_(int32_t id) {
    auto it = devices.find(id);
    // Holds the joystick through the erase below, which may drop the map's last reference before
    // onDisconnect fires.
    rt::Ref<Joystick> j = it == devices.end() ? nullptr : it->second;
    // Cleared ahead of the dispatch, so onDisconnect listeners already read false.
    if (j) j->connected = false;
    if (it != devices.end()) devices.erase(it);
    if (j) j->onDisconnect->dispatch();
}

void Joystick::registerClass() {
    // On reset both statics start over: no devices, and a signal without the earlier listeners.
    rt::Registry::addResetHook([] {
        devices.clear();
        onConnect = rt::make<app::Event_plat_ui_Joystick_Void>();
    });
    rt::ClassBuilder<Joystick>("plat.ui.Joystick")
        .constructor<int32_t>()
        .field("connected", &Joystick::connected)
        .field("id", &Joystick::id)
        .field("onAxisMove", &Joystick::onAxisMove)
        .field("onButtonDown", &Joystick::onButtonDown)
        .field("onButtonUp", &Joystick::onButtonUp)
        .field("onDisconnect", &Joystick::onDisconnect)
        .field("onHatMove", &Joystick::onHatMove)
        .field("onTrackballMove", &Joystick::onTrackballMove)
        .property("guid", &Joystick::get_guid)
        .property("name", &Joystick::get_name)
        .property("numAxes", &Joystick::get_numAxes)
        .property("numButtons", &Joystick::get_numButtons)
        .property("numHats", &Joystick::get_numHats)
        .property("numTrackballs", &Joystick::get_numTrackballs)
        .method("get_guid", &Joystick::get_guid)
        .method("get_name", &Joystick::get_name)
        .method("get_numAxes", &Joystick::get_numAxes)
        .method("get_numButtons", &Joystick::get_numButtons)
        .method("get_numHats", &Joystick::get_numHats)
        .method("get_numTrackballs", &Joystick::get_numTrackballs)
        .staticField("onConnect", &onConnect)
        .staticMethod("__connect", &Joystick::connect_)
        .staticMethod("__disconnect", &Joystick::disconnect_);
}

}  // namespace plat::ui
