/*
 * Answers device, key-code and clipboard questions through SDL, so that callers deal in ids and
 * optional values and not in SDL pointers. The gamepad and joystick queries take an instance id
 * and look up a device that is already open; they open nothing themselves. The virtual-device
 * setters take a device index instead, and share one map of handles: the first setter call opens
 * the device, later ones reuse the handle, and detaching closes it.
 */
#include "plat/_internal/backend/native/SdlInput.h"

#include <SDL.h>

#include <algorithm>
#include <map>

namespace plat::_internal::backend::native {

namespace {

// Takes null and gives nothing for it, so a caller can pass the result of an SDL lookup unchecked.
// The buffer holds 32 hex digits and the closing NUL.
std::optional<std::string> guidOf(SDL_Joystick* j) {
    if (!j) return std::nullopt;
    char text[33] = {};
    SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(j), text, sizeof text);
    return std::string(text);
}

std::optional<std::string> optText(const char* s) { return s ? std::optional<std::string>(s) : std::nullopt; }

// Virtual devices opened here stay open so that their state can be set; keyed by device index.
std::map<int32_t, SDL_Joystick*>& virtualDevices() {
    static std::map<int32_t, SDL_Joystick*> devices;
    return devices;
}

// Opens the device on first use and remembers the handle. A failed open is not remembered, so the
// next call tries again.
SDL_Joystick* virtualDevice(int32_t index) {
    auto& d = virtualDevices();
    auto it = d.find(index);
    if (it != d.end()) return it->second;
    SDL_Joystick* j = SDL_JoystickOpen(index);
    if (j) d[index] = j;
    return j;
}

}  // namespace

int32_t plat_gamepad_add_mappings(const std::vector<std::string>& mappings) {
    int32_t taken = 0;
    // SDL answers 1 for a new mapping, 0 for one that updates a known device and -1 for an error,
    // so updates count as taken too.
    for (const std::string& row : mappings)
        if (SDL_GameControllerAddMapping(row.c_str()) >= 0) ++taken;
    return taken;
}

std::optional<std::string> plat_gamepad_get_device_guid(int32_t id) {
    SDL_GameController* c = SDL_GameControllerFromInstanceID(id);
    return c ? guidOf(SDL_GameControllerGetJoystick(c)) : std::nullopt;
}

std::optional<std::string> plat_gamepad_get_device_name(int32_t id) {
    SDL_GameController* c = SDL_GameControllerFromInstanceID(id);
    return c ? optText(SDL_GameControllerName(c)) : std::nullopt;
}

std::optional<std::string> plat_joystick_get_device_guid(int32_t id) { return guidOf(SDL_JoystickFromInstanceID(id)); }

std::optional<std::string> plat_joystick_get_device_name(int32_t id) {
    SDL_Joystick* j = SDL_JoystickFromInstanceID(id);
    return j ? optText(SDL_JoystickName(j)) : std::nullopt;
}

int32_t plat_joystick_get_num_axes(int32_t id) {
    SDL_Joystick* j = SDL_JoystickFromInstanceID(id);
    // SDL reports an error as a negative count; the clamp turns it into 0. The other three counts
    // do the same.
    return j ? std::max(0, SDL_JoystickNumAxes(j)) : 0;
}
int32_t plat_joystick_get_num_buttons(int32_t id) {
    SDL_Joystick* j = SDL_JoystickFromInstanceID(id);
    return j ? std::max(0, SDL_JoystickNumButtons(j)) : 0;
}
int32_t plat_joystick_get_num_hats(int32_t id) {
    SDL_Joystick* j = SDL_JoystickFromInstanceID(id);
    return j ? std::max(0, SDL_JoystickNumHats(j)) : 0;
}
int32_t plat_joystick_get_num_trackballs(int32_t id) {
    SDL_Joystick* j = SDL_JoystickFromInstanceID(id);
    return j ? std::max(0, SDL_JoystickNumBalls(j)) : 0;
}

// SDL's key and scan codes are the system's, so its conversions serve unchanged; codes outside SDL's
// range convert to 0 (unknown) rather than reaching SDL.
double plat_key_code_to_scan_code(double keyCode) {
    // Written as a negated range test so that NaN, which fails both comparisons, also ends here.
    // Converting an out-of-range double to an integer would be undefined.
    if (!(keyCode >= -2147483648.0 && keyCode <= 2147483647.0)) return 0;
    return SDL_GetScancodeFromKey(static_cast<SDL_Keycode>(keyCode));
}

double plat_key_code_from_scan_code(double scanCode) {
    if (!(scanCode >= 0 && scanCode < static_cast<double>(static_cast<int>(SDL_NUM_SCANCODES)))) return 0;
    return SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(static_cast<int>(scanCode)));
}

std::optional<std::string> plat_clipboard_get_text() {
    if (!SDL_HasClipboardText()) return std::nullopt;
    char* t = SDL_GetClipboardText();
    if (!t) return std::nullopt;
    // SDL allocated the text, so it is copied first and then given back through SDL_free.
    std::string s(t);
    SDL_free(t);
    return s;
}

void plat_clipboard_set_text(const std::optional<std::string>& t) { SDL_SetClipboardText(t ? t->c_str() : ""); }

int32_t plat_joystick_attach_virtual(bool gameController, int32_t axes, int32_t buttons, int32_t hats) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    // A game controller takes SDL's standard layout: the axes, buttons and hats arguments are
    // ignored, and nhats stays 0.
    if (gameController) {
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Virtual Controller";
    } else {
        desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
        desc.naxes = static_cast<Uint16>(axes);
        desc.nbuttons = static_cast<Uint16>(buttons);
        desc.nhats = static_cast<Uint16>(hats);
        desc.name = "Virtual Joystick";
    }
    return SDL_JoystickAttachVirtualEx(&desc);
}

bool plat_joystick_detach_virtual(int32_t deviceIndex) {
    auto& d = virtualDevices();
    auto it = d.find(deviceIndex);
    // The handle is closed and forgotten before the device goes, so a later device at the same
    // index is opened afresh and does not get the old handle.
    if (it != d.end()) {
        SDL_JoystickClose(it->second);
        d.erase(it);
    }
    return SDL_JoystickDetachVirtual(deviceIndex) == 0;
}

bool plat_joystick_virtual_set_button(int32_t deviceIndex, int32_t button, bool down) {
    SDL_Joystick* j = virtualDevice(deviceIndex);
    return j && SDL_JoystickSetVirtualButton(j, button, down ? SDL_PRESSED : SDL_RELEASED) == 0;
}

bool plat_joystick_virtual_set_hat(int32_t deviceIndex, int32_t hat, int32_t value) {
    SDL_Joystick* j = virtualDevice(deviceIndex);
    return j && SDL_JoystickSetVirtualHat(j, hat, static_cast<Uint8>(value)) == 0;
}

bool plat_joystick_virtual_set_axis(int32_t deviceIndex, int32_t axis, int32_t value) {
    SDL_Joystick* j = virtualDevice(deviceIndex);
    // Clamped before narrowing: 40000 becomes 32767, where the bare cast would wrap it to -25536.
    return j && SDL_JoystickSetVirtualAxis(j, axis, static_cast<Sint16>(std::clamp(value, -32768, 32767))) == 0;
}

}  // namespace plat::_internal::backend::native
