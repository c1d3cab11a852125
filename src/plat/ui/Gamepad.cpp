/*
 * Keeps one Gamepad object per native id in a shared map and announces arrivals and departures
 * through signals. connect_ fills the map and fires the static onConnect; disconnect_ takes the
 * entry out and fires that object's own onDisconnect. The GUID and name are not stored: each read
 * asks the native layer by id.
 */
#include "plat/ui/Gamepad.h"

#include "plat/_internal/backend/native/SdlInput.h"
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"

namespace plat::ui {

namespace native = plat::_internal::backend::native;

std::map<int32_t, rt::Ref<Gamepad>> Gamepad::devices;
rt::Ref<app::Event_plat_ui_Gamepad_Void> Gamepad::onConnect = rt::make<app::Event_plat_ui_Gamepad_Void>();

Gamepad::Gamepad(int32_t id)
    : id(id),
      onAxisMove(rt::make<app::Event_plat_ui_GamepadAxis_Float_Void>()),
      onButtonDown(rt::make<app::Event_plat_ui_GamepadButton_Void>()),
      onButtonUp(rt::make<app::Event_plat_ui_GamepadButton_Void>()),
      onDisconnect(rt::make<app::Event_Void_Void>()) {}

rt::String Gamepad::get_guid() {
    auto s = native::plat_gamepad_get_device_guid(id);
    // The native call may have no answer for this id; the caller then gets a default-constructed
    // String.
    return s ? rt::String(*s) : rt::String();
}

rt::String Gamepad::get_name() {
    auto s = native::plat_gamepad_get_device_name(id);
    return s ? rt::String(*s) : rt::String();
}

void Gamepad::connect_(int32_t id) {
    // A second connect for a known id is ignored, so the object listeners already hold, with its
    // signals, stays the registered one.
    if (devices.count(id)) return;
    auto g = rt::make<Gamepad>(id);
    // Stored before the dispatch, so a listener can already find the pad in devices.
    devices[id] = g;
    onConnect->dispatch(g);
}

void Gamepad::disconnect_(int32_t id) {
    auto it = devices.find(id);
    // This local reference keeps the pad alive past the erase; for an unknown id it is null and
    // nothing is dispatched.
    rt::Ref<Gamepad> g = it == devices.end() ? nullptr : it->second;
    if (g) g->connected = false;
    // Erased before the dispatch, so a listener that looks in devices no longer finds the pad.
    if (it != devices.end()) devices.erase(it);
    if (g) g->onDisconnect->dispatch();
}

void Gamepad::addMappings(const std::vector<rt::String>& mappings) {
    std::vector<std::string> rows;
    rows.reserve(mappings.size());
    for (const rt::String& m : mappings) rows.push_back(m.str());
    native::plat_gamepad_add_mappings(rows);
}

void Gamepad::registerClass() {
    // A reset drops the pads and replaces the signal object, which leaves earlier onConnect
    // listeners behind.
    rt::Registry::addResetHook([] {
        devices.clear();
        onConnect = rt::make<app::Event_plat_ui_Gamepad_Void>();
    });
    rt::ClassBuilder<Gamepad>("plat.ui.Gamepad")
        .constructor<int32_t>()
        .field("connected", &Gamepad::connected)
        .field("id", &Gamepad::id)
        .field("onAxisMove", &Gamepad::onAxisMove)
        .field("onButtonDown", &Gamepad::onButtonDown)
        .field("onButtonUp", &Gamepad::onButtonUp)
        .field("onDisconnect", &Gamepad::onDisconnect)
        .property("guid", &Gamepad::get_guid)
        .property("name", &Gamepad::get_name)
        .method("get_guid", &Gamepad::get_guid)
        .method("get_name", &Gamepad::get_name)
        .staticField("onConnect", &onConnect)
        .staticMethod("__connect", &Gamepad::connect_)
        .staticMethod("__disconnect", &Gamepad::disconnect_)
        .staticMethod("addMappings", +[](rt::Ref<rt::Array> a) {
            std::vector<rt::String> rows;
            // A null array gives an empty list; a null element becomes a default String, so later
            // rows keep their positions.
            if (a)
                for (const rt::Dynamic& d : a->items) rows.push_back(d.isNull() ? rt::String() : d.toString());
            addMappings(rows);
        });
}

}  // namespace plat::ui
