/*
 * Creates the native backend's event records by class name and checks what reflection does with
 * them: conversion of written values to the field's type, the answer to unknown names,
 * construction from arguments, and cloning. The fixture registers the classes before a test and
 * resets the registry after it, because creation by name needs them there.
 */
#include "plat/_internal/backend/native/EventInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "plat/Classes.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"
#include "runtime/Thrown.h"
#include "runtime/Type.h"

namespace plat::_internal::backend::native {
namespace {

using rt::Dynamic;

struct EventInfoTest : ::testing::Test {
    void SetUp() override { plat::registerClasses(); }
    void TearDown() override { rt::Registry::reset(); }
    static Dynamic make(const char* cls) {
        // The prefix takes 30 characters, which leaves 65 for the class name; snprintf would cut a
        // longer one and the lookup would get the shortened name.
        char name[96];
        std::snprintf(name, sizeof name, "plat._internal.backend.native.%s", cls);
        return Dynamic(rt::Type::createInstance(name));
    }
};

TEST_F(EventInfoTest, ValuesWrittenByNameTakeTheFieldsType) {
    struct Case {
        const char* cls;
        const char* field;
        Dynamic written;
        Dynamic stored;
    };
    // width truncates toward zero and does not parse text, so 65.7 gives 65 and "12" gives 0.
    // 4294967297 is 2^32 + 1, which leaves 1. keyCode keeps its fraction because it is stored as
    // floating point.
    const Case cases[] = {
        {"KeyEventInfo", "keyCode", 65.7, 65.7},
        {"KeyEventInfo", "keyCode", 1073741901, 1073741901.0},
        {"WindowEventInfo", "width", 65.7, 65},
        {"WindowEventInfo", "width", -65.7, -65},
        {"WindowEventInfo", "width", "12", 0},
        {"WindowEventInfo", "width", std::nan(""), 0},
        {"WindowEventInfo", "width", INFINITY, 0},
        {"WindowEventInfo", "width", 4294967297.0, 1},  // low 32 bits
        {"WindowEventInfo", "width", true, 1},
        {"WindowEventInfo", "width", Dynamic(), 0},
        {"MouseEventInfo", "x", "3", 0.0},
        {"MouseEventInfo", "x", 3, 3.0},
        {"TextEventInfo", "text", 12, "12"},
        {"TextEventInfo", "text", true, "true"},
        {"TextEventInfo", "text", Dynamic(), Dynamic()},
    };
    for (const Case& c : cases) {
        Dynamic r = make(c.cls);
        rt::Reflect::setField(r, rt::String(c.field), c.written);
        Dynamic got = rt::Reflect::field(r, c.field);
        EXPECT_TRUE(got == c.stored || (got.isNull() && c.stored.isNull()))
            << c.cls << "." << c.field << " <- " << c.written.toString().str() << " gave " << got.toString().str();
        // Checked apart from the value: the 3 written to x must come back as floating point, not
        // merely as an equal number.
        EXPECT_EQ(got.kind(), c.stored.kind()) << c.cls << "." << c.field;
    }
}

TEST_F(EventInfoTest, UnknownNamesThrowAndReadNull) {
    for (const char* cls : {"KeyEventInfo", "WindowEventInfo", "RenderEventInfo", "ClipboardEventInfo"}) {
        Dynamic r = make(cls);
        try {
            // A write that returns normally reaches ADD_FAILURE, so a silently ignored name is
            // caught too.
            rt::Reflect::setField(r, rt::String("windowId"), 1);
            ADD_FAILURE() << cls;
        } catch (const rt::Thrown& t) {
            EXPECT_STREQ(t.what(), "Invalid field:windowId");
        }
        EXPECT_TRUE(rt::Reflect::field(r, "windowId").isNull());
    }
}

TEST_F(EventInfoTest, CreatedByNameAndClonedWithTheirFields) {
    Dynamic r = make("MouseEventInfo");
    for (const rt::String& f : rt::Reflect::fields(r)) EXPECT_EQ(rt::Reflect::field(r, f.view()).toNumber(), 0);
    EXPECT_EQ(rt::Reflect::fields(r).size(), 7u);

    // In constructor order: 2 becomes MOUSE_MOVE, 7 windowID, the fourth value y and the sixth
    // movementX.
    Dynamic args[] = {2, 7, 1.5, 2.5, 1, -3.0, 4.0};
    auto m = rt::Type::createInstance("plat._internal.backend.native.MouseEventInfo", args);
    auto copy = rt::cast<MouseEventInfo>(m)->clone();
    EXPECT_EQ(copy->type, MouseEventKind::MOUSE_MOVE);
    EXPECT_EQ(copy->windowID, 7);
    EXPECT_EQ(copy->y, 2.5);
    EXPECT_EQ(copy->movementX, -3.0);

    auto text = rt::make<TextEventInfo>(TextEventKind::TEXT_EDIT, 2, "t", 3, 4);
    text->id = 5;
    // The clone does not take over id: it is 5 in the source and 0 in the copy, while text is
    // carried across.
    EXPECT_EQ(text->clone()->id, 0);
    EXPECT_EQ(text->clone()->text, "t");
}

}  // namespace
}  // namespace plat::_internal::backend::native
