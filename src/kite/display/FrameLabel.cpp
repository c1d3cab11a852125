/*
 * Constructs frame labels and registers their class, whose property setters assign through the
 * wrapper types and so count as label writes.
 */
#include "kite/display/FrameLabel.h"

#include "runtime/ClassBuilder.h"

namespace kite::display {

// Both wrappers are constructed here, not assigned, so making a label counts no label write.
FrameLabel::FrameLabel(rt::String name, int32_t frame) : frame(frame), name(std::move(name)) {}

void FrameLabel::registerClass() {
    rt::ClassBuilder<FrameLabel, events::EventDispatcher>("kite.display.FrameLabel")
        .constructor<rt::String, int32_t>(rt::defaults(rt::String(), 0))
        .property(
            "frame", [](const FrameLabel& self) { return int32_t(self.frame); },
            [](FrameLabel& self, int32_t value) { self.frame = value; }, rt::listed)
        .property(
            "name", [](const FrameLabel& self) { return self.name.get(); },
            [](FrameLabel& self, const rt::String& value) { self.name = value; }, rt::listed);
}

}  // namespace kite::display
