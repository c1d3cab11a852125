// Names of blend modes and other display choices come from animation data, and the tree is changed by
// whatever order of calls a program makes. The first input line goes through the six enumeration
// readers, which accept a form only exactly and give it back unchanged; the rest drives tree and mask
// operations on a few objects, after each of which the tree has no null child, no cycle, each child in
// exactly one list with that list's owner as its parent, the stage of its parent, and each mask serves
// one target.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "Registered.h"
#include "kite/Classes.h"
#include "kite/display/BlendMode.h"
#include "kite/display/Graphics.h"
#include "kite/display/PixelSnapping.h"
#include "kite/display/Shape.h"
#include "kite/display/Sprite.h"
#include "kite/display/Stage.h"
#include "kite/display/StageAlign.h"
#include "kite/display/StageDisplayState.h"
#include "kite/display/StageQuality.h"
#include "kite/display/StageScaleMode.h"
#include "kite/events/Event.h"
#include "runtime/Thrown.h"

namespace {

using namespace kite::display;

void check(bool ok) {
    if (!ok) std::abort();
}

template <class Impl>
void readName(const rt::String& text) {
    auto code = Impl::fromString(text);
    if (code) check(Impl::toString(code) == text);
}

void checkTree(const std::vector<rt::Ref<DisplayObject>>& all) {
    for (const auto& o : all) {
        // The parent chain ends within as many steps as there are objects.
        size_t steps = 0;
        for (DisplayObject* p = o->parent; p; p = p->parent) check(++steps <= all.size());
        if (o->parent) {
            int found = 0;
            for (const auto& c : o->parent->children_) found += c.get() == o.get();
            check(found == 1);
            check(o->stage == o->parent->stage);
        }
        if (auto c = rt::cast<DisplayObjectContainer>(o))
            for (const auto& child : c->children_) check(child && child->parent == c.get());
        if (o->get_mask()) check(o->get_mask()->maskTarget_ == o.get() && o->get_mask()->isMask_);
        if (o->maskTarget_) check(o->maskTarget_->get_mask().get() == o.get());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t line = input.find('\n');
    rt::String name(input.substr(0, line));
    readName<BlendMode_Impl_>(name);
    readName<PixelSnapping_Impl_>(name);
    readName<StageAlign_Impl_>(name);
    readName<StageQuality_Impl_>(name);
    readName<StageScaleMode_Impl_>(name);
    readName<StageDisplayState_Impl_>(name);
    if (line == std::string_view::npos) return 0;

    fuzz::startInput();
    {
        auto stage = rt::make<Stage>(nullptr, 0);
        std::vector<rt::Ref<DisplayObject>> all{stage};
        for (int i = 0; i < 4; ++i) all.push_back(rt::make<Sprite>());
        for (int i = 0; i < 2; ++i) {
            auto s = rt::make<Shape>();
            s->get_graphics().drawRect(0, 0, 10 + i, 10);
            all.push_back(s);
        }
        // A listener that moves its object elsewhere while it is being removed.
        auto mover = rt::cast<Sprite>(all[1]);
        bool moving = false;  // the move itself removes the child again: that one is let through
        all[5]->addEventListener("removed", [mover, &all, &moving](kite::events::Event&) {
            if (moving || all[5]->parent == mover.get()) return;
            moving = true;
            try {
                mover->addChild(all[5]);
            } catch (const rt::Thrown&) {
            }
            moving = false;
        });
        // Three bytes a call: the operation, the object, and the other object, which also gives the index.
        fuzz::Input in(data + line + 1, size - line - 1);
        while (in.remaining() >= 3) {
            const int op = in.below(9);
            const auto& a = all[in.below(all.size())];
            const uint8_t other = in.byte();
            const auto& b = all[other % all.size()];
            const int index = static_cast<int8_t>(other) / 16;
            auto container = rt::cast<DisplayObjectContainer>(a);
            try {
                switch (op) {
                    case 0: if (container) container->addChild(b); break;
                    case 1: if (container) container->addChildAt(b, index); break;
                    case 2: if (container) container->removeChild(b); break;
                    case 3: if (container) container->setChildIndex(b, index); break;
                    case 4: if (container) container->swapChildrenAt(index, index + 1); break;
                    case 5: if (container) container->removeChildren(index, index + 2); break;
                    case 6: a->set_mask(other & 1 ? nullptr : b); break;
                    case 7: if (container) container->getObjectsUnderPoint(kite::geom::Point(index, 5)); break;
                    case 8: a->update_(false, true); b->getBounds(a.get()); break;
                }
            } catch (const rt::Thrown&) {
                // Refusals are part of the interface; the tree must still hold.
            }
            checkTree(all);
        }
        // Children, removed children and the mover's listener may hold each other: let go of all.
        for (const auto& o : all) {
            if (auto c = rt::cast<DisplayObjectContainer>(o)) {
                c->children_.clear();
                c->removedChildren_.clear();
            }
            o->set_mask(nullptr);
            o->parent = nullptr;
            o->removeAllListeners_();
        }
    }
    fuzz::endInput();
    return 0;
}
