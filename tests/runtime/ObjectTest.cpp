/*
 * Checks object lifetime under the runtime's reference counting: when an object dies, and what
 * weak references and bound callbacks see afterwards. Helper types count their instances in
 * liveObjects; the leak tests set it to zero, work in an inner scope and expect zero again after
 * it. The global registry must point at a live vector before a Registrar is made, since its
 * constructor uses it unchecked.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime/Callback.h"

namespace {

int liveObjects = 0;

// An object that keeps a list of listeners, like a signal owner.
struct Emitter : rt::Object {
    Emitter() { ++liveObjects; }
    ~Emitter() override { --liveObjects; }
    std::vector<rt::Callback<void(int)>> listeners;
    void emit(int v) {
        for (size_t i = 0; i < listeners.size(); ++i) {
            // The copy and the index loop allow a listener to add listeners during its own call:
            // growth of the vector would invalidate iterators and references into it.
            rt::Callback<void(int)> cb = listeners[i];
            if (!cb.expired()) cb(v);
        }
    }
};

struct SelfListener : Emitter {
    int heard = 0;
    // The object listens to itself. If the binding held a strong reference, the count could not
    // fall to zero and the object would keep itself alive.
    SelfListener() { listeners.push_back(rt::bind(this, &SelfListener::onValue)); }
    void onValue(int v) { heard += v; }
};

struct Registrar;
std::vector<rt::Ref<Registrar>>* registry = nullptr;

// A constructor that hands out a strong reference to itself.
struct Registrar : rt::Object {
    Registrar() { registry->push_back(rt::Ref<Registrar>(this)); }
    int hooked = 0;
    // Keeps the count seen at this moment; 2 means that the reference in the registry and the one
    // being returned both exist.
    void constructed_() override { hooked = refCount_(); }
};

struct Child;
struct Parent : rt::Object {
    Parent() { ++liveObjects; }
    ~Parent() override { --liveObjects; }
    // Strong references run only from parent to child. A Ref back from the child would close a
    // cycle, and neither count would reach zero.
    std::vector<rt::Ref<Child>> children;
};
struct Child : rt::Object {
    Child() { ++liveObjects; }
    ~Child() override { --liveObjects; }
    Parent* parent = nullptr;  // cleared by the owner
};

TEST(ObjectTest, SelfListeningObjectIsFreedWithItsLastRef) {
    liveObjects = 0;
    {
        rt::Ref<SelfListener> s = rt::make<SelfListener>();
        s->emit(3);
        EXPECT_EQ(s->heard, 3);
        EXPECT_EQ(s->refCount_(), 1);
    }
    EXPECT_EQ(liveObjects, 0);
}

TEST(ObjectTest, ConstructorMayHandOutRefToItself) {
    std::vector<rt::Ref<Registrar>> held;
    registry = &held;
    {
        rt::Ref<Registrar> r = rt::make<Registrar>();
        EXPECT_EQ(r->refCount_(), 2);
        EXPECT_EQ(r->hooked, 2);  // constructed_ ran on the finished object, once
        EXPECT_EQ(held.front(), r);
    }
    // r is gone, and the reference taken in the constructor keeps the object alive alone.
    EXPECT_EQ(held.front()->refCount_(), 1);
    held.clear();
}

TEST(ObjectTest, ListenerOfDeadObjectIsSkipped) {
    auto emitter = rt::make<Emitter>();
    auto listener = rt::make<SelfListener>();
    emitter->listeners.push_back(rt::bind(listener.get(), &SelfListener::onValue));
    emitter->emit(1);
    EXPECT_EQ(listener->heard, 1);
    EXPECT_FALSE(emitter->listeners[0].expired());
    listener.reset();
    EXPECT_TRUE(emitter->listeners[0].expired());
    emitter->emit(1);             // skipped by the owner
    emitter->listeners[0](5);     // and a direct call does nothing
}

TEST(ObjectTest, WeakRefReadsNullAfterDeath) {
    auto e = rt::make<Emitter>();
    rt::WeakRef<Emitter> w(e);
    rt::WeakRef<Emitter> copy = w;
    EXPECT_EQ(w.lock(), e);
    e.reset();
    EXPECT_FALSE(w.lock());
    EXPECT_FALSE(copy.lock());
    EXPECT_TRUE(copy.expired());
}

TEST(ObjectTest, ParentWithPlainBackPointersLeaksNothing) {
    liveObjects = 0;
    {
        auto p = rt::make<Parent>();
        for (int i = 0; i < 3; ++i) {
            auto c = rt::make<Child>();
            c->parent = p.get();
            p->children.push_back(c);
        }
        // One parent and three children; each local c has ended, so the children live through the
        // vector only.
        EXPECT_EQ(liveObjects, 4);
    }
    EXPECT_EQ(liveObjects, 0);
}

TEST(ObjectTest, CastChecksTheDynamicType) {
    rt::Ref<rt::Object> o = rt::make<Child>();
    EXPECT_TRUE(rt::cast<Child>(o));
    // Child and Parent both derive from rt::Object but not from each other, so the cast yields an
    // empty result.
    EXPECT_FALSE(rt::cast<Parent>(o));
}

}  // namespace
