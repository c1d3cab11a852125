#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "kite/KiteTest.h"
#include "kite/events/Event.h"

#include "kite/display/Shape.h"
#include "kite/display/Sprite.h"
#include "kite/display/Stage.h"
#include "kite/events/MouseEvent.h"

namespace kite::display {
namespace {

using DisplayEventsTest = KiteTest;

struct Tree {
    rt::Ref<Stage> stage = rt::make<Stage>(nullptr, 0);
    rt::Ref<Sprite> parent = rt::make<Sprite>();
    rt::Ref<Sprite> target = rt::make<Sprite>();
    Tree() {
        stage->addChild(parent);
        parent->addChild(target);
    }
};

TEST_F(DisplayEventsTest, CaptureTargetBubbleOrder) {
    Tree t;
    std::string log;
    auto note = [&](const char* who) {
        return [&log, who](events::Event& e) { log += std::string(who) + std::to_string(e.eventPhase) + " "; };
    };
    t.stage->addEventListener("click", note("stage"), true);
    t.parent->addEventListener("click", note("parent"), true);
    t.target->addEventListener("click", note("target"));
    t.parent->addEventListener("click", note("bubble"));
    auto e = rt::make<events::Event>("click", true);
    EXPECT_TRUE(t.target->dispatchEvent(*e));
    EXPECT_EQ(log, "stage1 parent1 target2 bubble3 ");

    // Stopping in the stage's capture still reaches the parent's capture and the target.
    log.clear();
    t.stage->addEventListener("tap", [&](events::Event& ev) { ev.stopPropagation(); log += "stage "; }, true);
    t.parent->addEventListener("tap", note("parent"), true);
    t.target->addEventListener("tap", note("target"));
    t.parent->addEventListener("tap", note("bubble"));
    auto tap = rt::make<events::Event>("tap", true);
    t.target->dispatchEvent(*tap);
    EXPECT_EQ(log, "stage parent1 target2 ");
}

// Capture listeners of a type counted over every dispatcher: whichever way the others go (removed,
// cleared, their dispatcher freed), the one left is still called, and none is called once all went.
TEST_F(DisplayEventsTest, CaptureListenersStayReachedWhileOthersGo) {
    Tree t;
    std::string log;
    events::EventListener kept = [&](events::Event& e) { log += "p" + std::to_string(e.eventPhase); };
    events::EventListener other = [&](events::Event&) { log += "o"; };
    t.parent->addEventListener("x", kept, true);
    auto dispatch = [&] {
        log.clear();
        t.target->dispatchEvent(*rt::make<events::Event>("x", true));
        return log;
    };
    t.stage->addEventListener("x", other, true);
    EXPECT_EQ(dispatch(), "op1");
    t.stage->removeEventListener("x", other, true);
    EXPECT_EQ(dispatch(), "p1");
    for (int way = 0; way < 2; ++way) {
        auto gone = rt::make<Sprite>();
        gone->addEventListener("x", other, true);
        gone->addEventListener("x", other, true);  // the same listener again: counted once
        if (way == 0) gone->removeAllListeners_();
        gone = nullptr;
        EXPECT_EQ(dispatch(), "p1") << way;
    }
    t.parent->removeEventListener("x", kept, true);
    t.parent->addEventListener("x", kept);  // a bubble listener with the same callable is another one
    EXPECT_EQ(dispatch(), "p3");
    t.parent->addEventListener("x", kept, true);
    EXPECT_EQ(dispatch(), "p1p3");
}

TEST_F(DisplayEventsTest, StopAtTargetEndsBubblingAndReportsTrue) {
    Tree t;
    bool bubbled = false;
    t.target->addEventListener("x", [](events::Event& e) {
        e.stopPropagation();
        e.preventDefault();
    });
    t.parent->addEventListener("x", [&](events::Event&) { bubbled = true; });
    auto e = rt::make<events::Event>("x", true, true);
    EXPECT_TRUE(t.target->dispatchEvent(*e));
    EXPECT_FALSE(bubbled);
}

TEST_F(DisplayEventsTest, BubblingSurvivesRemovalFromTheParent) {
    Tree t;
    bool bubbled = false;
    t.target->addEventListener("x", [&](events::Event&) { t.parent->removeChild(t.target); });
    t.parent->addEventListener("x", [&](events::Event&) { bubbled = true; });
    auto e = rt::make<events::Event>("x", true);
    t.target->dispatchEvent(*e);
    EXPECT_TRUE(bubbled);
}

// The stage's capture listener takes the parent off the stage and clears the stage's removed list, which
// held its last references: the parent still gets its capture call and, still the target's parent, its
// bubble call, then goes when the dispatch ends.
TEST_F(DisplayEventsTest, AnAncestorDroppedDuringCaptureLivesUntilTheDispatchEnds) {
    auto stage = rt::make<Stage>(nullptr, 0);
    auto target = rt::make<Sprite>();
    std::string log;
    {
        auto parent = rt::make<Sprite>();
        stage->addChild(parent);
        parent->addChild(target);
        parent->addEventListener("x", [&](events::Event& e) { log += "parent" + std::to_string(e.eventPhase) + " "; }, true);
        parent->addEventListener("x", [&](events::Event& e) { log += "parent" + std::to_string(e.eventPhase) + " "; });
    }
    stage->addEventListener("x", [&](events::Event&) {
        stage->removeChildAt(0);
        stage->cleanupRemovedChildren_();
        log += "stage ";
    }, true);
    auto e = rt::make<events::Event>("x", true);
    target->dispatchEvent(*e);
    EXPECT_EQ(log, "stage parent1 parent3 ");
    EXPECT_EQ(target->parent, nullptr);  // the parent is gone
    EXPECT_EQ(e->get_currentTarget(), nullptr);
}

// The current target names the object whose listeners run, also after a listener's own dispatch of the
// same event elsewhere; after the dispatch it names the last one, and reads null once that one is gone.
TEST_F(DisplayEventsTest, CurrentTargetNeverOutlivesItsObject) {
    Tree t;
    auto other = rt::make<Sprite>();
    std::vector<rt::Object*> seen;
    auto e = rt::make<events::Event>("x", true);
    t.target->addEventListener("x", [&](events::Event& ev) {
        other->dispatchEvent(ev);
        seen.push_back(ev.get_currentTarget().get());  // the other sprite, still held
        other = nullptr;                               // its last reference
        seen.push_back(ev.get_currentTarget().get());
    });
    other->addEventListener("x", [&](events::Event& ev) { seen.push_back(ev.get_currentTarget().get()); });
    t.target->addEventListener("x", [&](events::Event& ev) { seen.push_back(ev.get_currentTarget().get()); });
    t.parent->addEventListener("x", [&](events::Event& ev) {
        seen.push_back(ev.get_currentTarget().get());
        t.stage->removeChild(t.parent);
        t.stage->cleanupRemovedChildren_();
    });
    rt::Object* otherAt = other.get();
    rt::Object* parentAt = t.parent.get();
    t.target->dispatchEvent(*e);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], otherAt);
    EXPECT_EQ(seen[1], otherAt);
    EXPECT_EQ(seen[2], nullptr);
    EXPECT_EQ(seen[3], t.target.get());
    EXPECT_EQ(seen[4], parentAt);
    EXPECT_EQ(e->get_currentTarget().get(), parentAt);
    t.parent = nullptr;  // its last reference: the event does not keep it
    EXPECT_EQ(e->get_currentTarget(), nullptr);
    auto copy = e->clone();
    EXPECT_EQ(copy->get_currentTarget(), nullptr);
}

// A frame listener that unregisters its object and drops it: the broadcast goes on to the others, and the
// event kept by the listener does not name the object once it is gone.
TEST_F(DisplayEventsTest, BroadcastCurrentTargetLetsADroppedObjectGo) {
    auto stage = rt::make<Stage>(nullptr, 0);
    auto first = rt::make<Shape>(), second = rt::make<Shape>();
    rt::Ref<events::Event> kept;
    int calls = 0;
    events::EventListener drop = [&](events::Event& ev) {
        ++calls;
        kept = rt::Ref<events::Event>(&ev);
        first->removeEventListener("enterFrame", drop);
        first = nullptr;
    };
    events::EventListener count = [&](events::Event&) { ++calls; };
    first->addEventListener("enterFrame", drop);
    second->addEventListener("enterFrame", count);
    auto e = rt::make<events::Event>("enterFrame");
    stage->broadcastEvent_(*e);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(e->get_currentTarget().get(), second.get());
    second->removeEventListener("enterFrame", count);
    second = nullptr;
    EXPECT_EQ(kept->get_currentTarget(), nullptr);
}

// A frame listener that removes itself and drops the last reference to its own callable reads its
// captured state afterwards: the walk keeps the callable until the call returns, then frees it, and
// goes on to the next object (ASan checks).
TEST_F(DisplayEventsTest, AFrameListenerMayDropItsOwnCallable) {
    auto stage = rt::make<Stage>(nullptr, 0);
    auto a = rt::make<Shape>(), b = rt::make<Shape>();
    std::string log;
    events::EventListener own = [&log, &own, &a, mark = std::string("a")](events::Event&) {
        a->removeEventListener("enterFrame", own);
        own = nullptr;  // the last reference to this callable
        log += mark;
    };
    events::EventListener count = [&log](events::Event&) { log += 'b'; };
    a->addEventListener("enterFrame", own);
    b->addEventListener("enterFrame", count);
    stage->broadcastEvent_(*rt::make<events::Event>("enterFrame"));
    stage->broadcastEvent_(*rt::make<events::Event>("enterFrame"));
    EXPECT_EQ(log, "abb");
    b->removeEventListener("enterFrame", count);
}

// Over three frames: a's listener frees c before its turn, b's adds a listener to d before d's turn
// (moving d's list); the walk reads ahead from the previous frame, and only the live list counts.
TEST_F(DisplayEventsTest, BroadcastSkipsAnObjectFreedBeforeItsTurn) {
    auto stage = rt::make<Stage>(nullptr, 0);
    std::vector<rt::Ref<Shape>> objects;
    std::string log;
    std::vector<events::EventListener> listeners;
    for (char name : std::string("abcdefghij")) {
        objects.push_back(rt::make<Shape>());
        listeners.push_back([&log, name](events::Event&) { log += name; });
        objects.back()->addEventListener("enterFrame", listeners.back());
    }
    rt::WeakRef<Shape> c(objects[2]);
    int frame = 0;
    objects[0]->addEventListener("enterFrame", events::EventListener([&](events::Event&) {
        if (frame != 1) return;
        objects[2]->removeEventListener("enterFrame", listeners[2]);
        objects[2] = nullptr;
    }));
    objects[1]->addEventListener("enterFrame", events::EventListener([&](events::Event&) {
        if (frame == 1) objects[3]->addEventListener("enterFrame", [&log](events::Event&) { log += 'D'; }, false, 1);
    }));
    const char* expected[] = {"abcdefghij", "abDdefghij", "abDdefghij"};
    for (frame = 0; frame < 3; ++frame) {
        log.clear();
        stage->broadcastEvent_(*rt::make<events::Event>("enterFrame"));
        EXPECT_EQ(log, expected[frame]) << frame;
    }
    EXPECT_TRUE(c.expired());
}

// Bubbling reads each object's parent when its turn comes. On stage > a > b > c > target (and d on the
// stage): a target listener that moves c under d sends the event from c on through d to the stage; one
// that takes a off the stage and drops it ends the bubble at a, which goes when the dispatch ends.
TEST_F(DisplayEventsTest, BubblingFollowsTheParentEachObjectHasAtItsTurn) {
    for (int moveC = 1; moveC >= 0; --moveC) {
        auto stage = rt::make<Stage>(nullptr, 0);
        auto target = rt::make<Sprite>();
        auto d = rt::make<Sprite>();
        stage->addChild(d);
        std::string log;
        auto note = [&log](const char* who) { return [&log, who](events::Event&) { log += who; }; };
        rt::WeakRef<Sprite> gone;
        {
            auto a = rt::make<Sprite>(), b = rt::make<Sprite>(), c = rt::make<Sprite>();
            stage->addChild(a);
            a->addChild(b);
            b->addChild(c);
            c->addChild(target);
            const std::pair<Sprite*, const char*> named[] = {{a.get(), "a"}, {b.get(), "b"}, {c.get(), "c"}, {d.get(), "d"}};
            for (auto [o, who] : named) o->addEventListener("x", note(who));
            gone = rt::WeakRef<Sprite>(a);
        }
        stage->addEventListener("x", note("s"));
        target->addEventListener("x", [&](events::Event&) {
            log += "t";
            if (moveC) {
                d->addChild(rt::Ref<DisplayObject>(target->parent));
            } else {
                stage->removeChildAt(1);
                stage->cleanupRemovedChildren_();
            }
        });
        auto e = rt::make<events::Event>("x", true);
        EXPECT_TRUE(target->dispatchEvent(*e));
        EXPECT_EQ(log, moveC ? "tcds" : "tcba");
        EXPECT_EQ(gone.expired(), !moveC);
    }
}

// Lone listeners along a bubbling path (stage > a > b > target, one each, bound to objects the test
// owns): what b's listener does to the objects, the listeners and the event, seen in this dispatch and
// the next. A bound object released during its own call reads its fields after (ASan checks); one
// released before its turn is skipped; a thrown exception passes out and frees what went meanwhile.
TEST_F(DisplayEventsTest, LoneBubbleListenersMayReleaseWhatTheyRun) {
    struct Member : rt::Object {
        std::string* log;
        char name;
        std::function<void(events::Event&)> action;
        void on(events::Event& e) {
            if (action) action(e);
            *log += name;
        }
    };
    using Owners = std::vector<rt::Ref<Member>>;
    struct Case {
        const char* name;
        std::function<void(Owners&, Tree&, events::Event&)> action;  // b's
        std::string log, next;  // this dispatch (an exception ends it where it is thrown), and the next,
                                // where b's listener does nothing but note itself
        bool throws = false;
    };
    auto listener = [](const rt::Ref<Member>& m) { return events::EventListener(rt::bind(m.get(), &Member::on)); };
    const Case cases[] = {
        {"releases itself", [](Owners& o, Tree&, events::Event&) { o[1].reset(); }, "tbas", "tas"},
        {"releases the next level's object", [](Owners& o, Tree&, events::Event&) { o[2].reset(); }, "tbs", "tbs"},
        {"removes its listener, then releases itself",
         [&](Owners& o, Tree& t, events::Event&) {
             t.parent->removeEventListener("x", listener(o[1]));
             o[1].reset();
         },
         "tbas", "tas"},
        {"stops propagation", [](Owners&, Tree&, events::Event& e) { e.stopPropagation(); }, "tb", "tbas"},
        {"stops at once", [](Owners&, Tree&, events::Event& e) { e.stopImmediatePropagation(); }, "tb", "tbas"},
        {"releases itself and throws",
         [](Owners& o, Tree&, events::Event&) {
             o[1].reset();
             throw std::runtime_error("b");
         },
         "t", "tas", true},
    };
    for (const Case& c : cases) {
        Tree t;  // stage > parent > target; a sprite `a` goes between the stage and the parent
        auto a = rt::make<Sprite>();
        t.stage->addChild(a);
        a->addChild(t.parent);
        std::string log;
        Owners owners;
        DisplayObject* levels[] = {t.target.get(), t.parent.get(), a.get(), t.stage.get()};
        for (char n : std::string("tbas")) {
            owners.push_back(rt::make<Member>());
            owners.back()->log = &log;
            owners.back()->name = n;
            levels[owners.size() - 1]->addEventListener("x", listener(owners.back()));
        }
        Member* b = owners[1].get();
        b->action = [&owners, &t, &c](events::Event& e) { c.action(owners, t, e); };
        auto e = rt::make<events::Event>("x", true);
        bool threw = false;
        try {
            t.target->dispatchEvent(*e);
        } catch (const std::runtime_error&) {
            threw = true;
        }
        EXPECT_EQ(threw, c.throws) << c.name;
        EXPECT_EQ(log, c.log) << c.name;
        log.clear();
        if (owners[1]) owners[1]->action = nullptr;
        t.target->dispatchEvent(*rt::make<events::Event>("x", true));
        EXPECT_EQ(log, c.next) << c.name;
    }
}

// A lone bubble listener that removes itself and drops the last reference to its own callable reads its
// captured state afterwards: the dispatch keeps the callable until the call returns, then frees it, and
// bubbles on (ASan checks).
TEST_F(DisplayEventsTest, ABubbleListenerMayDropItsOwnCallable) {
    Tree t;
    std::string log;
    events::EventListener own = [&log, &own, &t, mark = std::string("b")](events::Event&) {
        t.parent->removeEventListener("x", own);
        own = nullptr;  // the last reference to this callable
        log += mark;
    };
    t.target->addEventListener("x", [&log](events::Event&) { log += 't'; });
    t.parent->addEventListener("x", own);
    t.stage->addEventListener("x", [&log](events::Event&) { log += 's'; });
    t.target->dispatchEvent(*rt::make<events::Event>("x", true));
    t.target->dispatchEvent(*rt::make<events::Event>("x", true));
    EXPECT_EQ(log, "tbsts");
}

TEST_F(DisplayEventsTest, MouseEventStageCoordinatesFromTheRenderTransform) {
    Tree t;
    t.target->set_x(100);
    t.target->set_y(50);
    auto e = rt::make<events::MouseEvent>("click", true, false, 5, 7);
    t.target->dispatchEvent(*e);
    EXPECT_EQ(e->stageX, 105);
    EXPECT_EQ(e->stageY, 57);
    EXPECT_EQ(e->get_target().get(), t.target.get());
}

// stopImmediatePropagation in a broadcast stops the rest of that object's listeners only; each later
// object still runs its first one.
TEST_F(DisplayEventsTest, StoppingABroadcastEndsOnlyTheRestOfEachObjectsListeners) {
    auto stage = rt::make<Stage>(nullptr, 0);
    std::string log;
    std::vector<rt::Ref<Shape>> objects;
    auto add = [&](const char* names, bool stops) {
        objects.push_back(rt::make<Shape>());
        for (const char* n = names; *n; ++n)
            objects.back()->addEventListener("enterFrame", [&log, n, stops](events::Event& e) {
                log += *n;
                if (stops) e.stopImmediatePropagation();
            });
    };
    add("a", false);
    add("bB", true);
    add("c", false);
    add("dD", false);
    stage->broadcastEvent_(*rt::make<events::Event>("enterFrame"));
    EXPECT_EQ(log, "abcd");
}

TEST_F(DisplayEventsTest, BroadcastRegistryListsAnObjectOncePerType) {
    auto o = rt::make<Shape>();
    auto count = [] {
        auto it = DisplayObject::broadcastEvents_.find("enterFrame");
        return it == DisplayObject::broadcastEvents_.end() ? size_t(0) : it->second.size();
    };
    events::EventListener a = [](events::Event&) {}, b = [](events::Event&) {};
    o->addEventListener("enterFrame", a);
    o->addEventListener("enterFrame", b, true);  // capture counts too
    EXPECT_EQ(count(), 1u);
    o->removeEventListener("enterFrame", a);
    EXPECT_EQ(count(), 1u);
    o->removeEventListener("enterFrame", b, true);
    EXPECT_EQ(count(), 0u);

    o->addEventListener("renderCairo", a);
    o->addEventListener("renderOpenGL", b);
    EXPECT_TRUE(o->customRenderEvent_);
    o->removeEventListener("renderCairo", a);
    EXPECT_TRUE(o->customRenderEvent_);
    o->removeEventListener("renderOpenGL", b);
    EXPECT_FALSE(o->customRenderEvent_);
    EXPECT_TRUE(o->customRenderClear_);
}

}  // namespace
}  // namespace kite::display
