#include "plat/system/Display.h"

#include "runtime/Anon.h"
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"

namespace plat::system {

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
    // bounds reads as a record with x, y, width and height; supportedModes as an array of modes.
    b.info().properties.push_back(rt::PropertyInfo{
        rt::String("bounds"),
        [](rt::Object& o) {
            auto& d = static_cast<Display&>(o);
            auto r = rt::make<rt::Anon>();
            r->set("x", d.bounds.x).set("y", d.bounds.y).set("width", d.bounds.width).set("height", d.bounds.height);
            return rt::Dynamic(r);
        },
        {}, true});
    b.field("currentMode", &Display::currentMode).field("id", &Display::id).field("dpi", &Display::dpi)
        .field("name", &Display::name);
    b.info().properties.push_back(rt::PropertyInfo{
        rt::String("supportedModes"),
        [](rt::Object& o) {
            auto a = rt::make<rt::Array>();
            for (auto& m : static_cast<Display&>(o).supportedModes) a->push(m);
            return rt::Dynamic(a);
        },
        {}, true});
}

}  // namespace plat::system
