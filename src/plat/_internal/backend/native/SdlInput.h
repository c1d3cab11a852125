#pragma once
// Device, key-code and clipboard primitives of the application shell.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plat::_internal::backend::native {

// Each row reaches SDL_GameControllerAddMapping unchanged; returns how many SDL took.
int32_t plat_gamepad_add_mappings(const std::vector<std::string>& mappings);
// Strings of an open device by its instance id; empty when there is no such device.
std::optional<std::string> plat_gamepad_get_device_guid(int32_t id);
std::optional<std::string> plat_gamepad_get_device_name(int32_t id);
std::optional<std::string> plat_joystick_get_device_guid(int32_t id);
std::optional<std::string> plat_joystick_get_device_name(int32_t id);
// Counts of an open joystick; 0 when there is no such device.
int32_t plat_joystick_get_num_axes(int32_t id);
int32_t plat_joystick_get_num_buttons(int32_t id);
int32_t plat_joystick_get_num_hats(int32_t id);
int32_t plat_joystick_get_num_trackballs(int32_t id);

// Key code and scan code conversions, exact for every 31-bit code.
double plat_key_code_to_scan_code(double keyCode);
double plat_key_code_from_scan_code(double scanCode);

std::optional<std::string> plat_clipboard_get_text();
// An absent text empties the clipboard.
void plat_clipboard_set_text(const std::optional<std::string>& text);

// A virtual device for tests and tools: a game controller (standard buttons and axes) or a plain joystick
// with the given counts. Returns its device index, or -1.
int32_t plat_joystick_attach_virtual(bool gameController, int32_t axes, int32_t buttons, int32_t hats);
bool plat_joystick_detach_virtual(int32_t deviceIndex);
// Sets a control of an attached virtual device by its device index; the change arrives as an event.
bool plat_joystick_virtual_set_button(int32_t deviceIndex, int32_t button, bool down);
bool plat_joystick_virtual_set_hat(int32_t deviceIndex, int32_t hat, int32_t value);
// An axis value from -32768 to 32767, as SDL reads a joystick axis.
bool plat_joystick_virtual_set_axis(int32_t deviceIndex, int32_t axis, int32_t value);

}  // namespace plat::_internal::backend::native
