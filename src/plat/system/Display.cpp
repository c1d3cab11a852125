/*
 * Makes displays and their modes usable by name through the runtime's class registry. Display
 * lists its modes as references to DisplayMode objects, and its bounds, a plain struct, are turned
 * into a record on reading.
 */
#include "plat/system/Display.h"

#include "runtime/Anon.h"
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"

namespace plat::system {

// The constructor takes width, height, refreshRate, pixelFormat in that order, which is not the
// alphabetical order of the fields here.
void DisplayMode::registerClass() {
    rt::ClassBuilder<DisplayMode>("plat.system.DisplayMode")
        .constructor<int32_t, int32_t, int32_t, int32_t>()
        .field("height", &DisplayMode::height)
        .field("pixelFormat", &DisplayMode::pixelFormat)
        .field("refreshRate", &DisplayMode::refreshRate)
        .field("width", &DisplayMode::width);
}

void Display::registerClass() {
    rt::ClassBuilder<Display> b("plat.system.Display");
    b.constructor<>();
    // bounds reads as a record with x, y, width and height.
    b.property("bounds", [](Display& o) {
            auto& d = o;
            // The record is built anew for each read, so changing it leaves the display's own
            // bounds as they were.
            auto r = rt::make<rt::Anon>();
            r->set("x", d.bounds.x).set("y", d.bounds.y).set("width", d.bounds.width).set("height", d.bounds.height);
            return rt::Dynamic(r);
        }, nullptr, rt::listed);
    b.field("currentMode", &Display::currentMode).field("id", &Display::id).field("dpi", &Display::dpi)
        .field("name", &Display::name);
    b.property("supportedModes", &Display::supportedModes, rt::listed);
}

}  // namespace plat::system
