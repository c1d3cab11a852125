/*
 * Converts between the Callback a frame script stores and the dynamic function values the
 * registered class takes and returns. The factory and the script setter go through scriptOf, and
 * the getter goes through functionOf.
 */
#include "kite/display/FrameScript.h"

#include "kite/display/MovieClip.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Function.h"

namespace kite::display {

namespace {

// A function value called with the clip, as a script; null for anything but a function.
FrameScript::Script scriptOf(const rt::Dynamic& value) {
    rt::Ref<rt::Function> f = value.as<rt::Function>();
    if (!f) return nullptr;
    // The lambda holds its own reference to the function, which keeps it alive as long as the
    // script.
    return [f](MovieClip* clip) { f->call({rt::toDynamic(clip)}); };
}

rt::Dynamic functionOf(const FrameScript::Script& script) {
    if (!script) return rt::Dynamic();
    // Each read of the property builds a new function around a copy of the script. An argument
    // that is no MovieClip reaches the script as null.
    return rt::Dynamic(rt::make<rt::Function>([script](rt::Args a) {
        script(dynamic_cast<MovieClip*>(rt::arg(a, 0).asObject()));
        return rt::Dynamic();
    }));
}

}  // namespace

FrameScript::FrameScript(Script script, int32_t frame) : frame(frame), script(std::move(script)) {}

rt::String FrameScript::toString() const { return rt::String("FrameScript"); }

void FrameScript::registerClass() {
    rt::ClassBuilder<FrameScript>("kite.display.FrameScript")
        .factory([](const rt::Dynamic& script, int32_t frame) { return rt::make<FrameScript>(scriptOf(script), frame); },
                 rt::defaults(0))
        .field("frame", &FrameScript::frame)
        .property(
            "script", [](FrameScript& self) { return functionOf(self.script); },
            [](FrameScript& self, const rt::Dynamic& value) { self.script = scriptOf(value); }, rt::listed)
        .method("toString", &FrameScript::toString);
}

}  // namespace kite::display
