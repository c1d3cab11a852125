// The signal classes as reflection reaches them: by name, with dynamic arguments.
#include <gtest/gtest.h>

#include <string>

#include "plat/Classes.h"
#include "plat/app/EventTypes.h"
#include "plat/app/UntypedEvent.h"
#include "plat/ui/Window.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"
#include "runtime/Type.h"

namespace plat::app {
namespace {

using rt::Dynamic;

// Fills the class registry before each test and empties it afterwards, so lookups by name work and
// no registration carries over to the next test.
struct EventReflectionTest : ::testing::Test {
    void SetUp() override { plat::registerClasses(); }
    void TearDown() override { rt::Registry::reset(); }
    // Fetches the method as a field and then calls that value, the way dynamic code does. The
    // arguments are passed as a pointer into the caller's temporary list, which lives until the
    // call has returned.
    static Dynamic call(const Dynamic& o, const char* method, std::initializer_list<Dynamic> args = {}) {
        return rt::Reflect::callMethod(rt::Reflect::field(o, method), rt::Args(args.begin(), args.size()));
    }
};

TEST_F(EventReflectionTest, EveryClassIsRegisteredByItsName) {
    const char* names[] = {"_Event_Void_Void", "_Event_Int_Void", "_Event_Int_Int_Void", "_Event_Int_Float_Void",
                           "_Event_Int_Float_Float_Void", "_Event_Int_plat_ui_JoystickHatPosition_Void",
                           "_Event_Float_Float_Void", "_Event_Float_Float_Float_Void",
                           "_Event_Float_Float_plat_ui_MouseButton_Void", "_Event_Float_Float_Int_Void",
                           "_Event_Float_Float_plat_ui_MouseWheelMode_Void", "_Event_String_Void",
                           "_Event_String_Int_Int_Void", "_Event_plat_ui_KeyCode_plat_ui_KeyModifier_Void",
                           "_Event_plat_graphics_RenderContext_Void", "_Event_plat_ui_Window_Void",
                           "_Event_plat_ui_Gamepad_Void", "_Event_plat_ui_GamepadAxis_Float_Void",
                           "_Event_plat_ui_GamepadButton_Void", "_Event_plat_ui_Joystick_Void",
                           "_Event_plat_ui_Touch_Void", "_Event_Dynamic_Void", "_Event_ofEvents_T_Void"};
    for (const char* n : names) {
        std::string full = std::string("plat.app.") + n;
        auto made = rt::Type::createInstance(full);
        ASSERT_TRUE(made) << full;
        EXPECT_EQ(rt::Type::getClass(Dynamic(made))->name.str(), full);
        std::vector<rt::String> fields = rt::Reflect::fields(Dynamic(made));
        // The comparison includes the order of the fields, so adding, renaming or moving one fails
        // for every signal class in the list.
        EXPECT_EQ(fields, (std::vector<rt::String>{"canceled", "__repeat", "__priorities", "__listeners"})) << full;
    }
    EXPECT_TRUE(rt::Type::createInstance("plat.app.Event"));
}

TEST_F(EventReflectionTest, DispatchByNameConvertsItsArguments) {
    auto e = rt::make<Event_String_Int_Int_Void>();
    std::vector<std::string> seen;
    e->add([&](rt::String s, int32_t a, int32_t b) {
        // Tests for null before reading the text, so a null string is told apart from an empty
        // one.
        seen.push_back((s.isNull() ? std::string("null") : s.str()) + " " + std::to_string(a) + " " + std::to_string(b));
    });
    // The number 12 becomes the string "12", null becomes 0 and 7.9 is cut to 7.
    call(Dynamic(e), "dispatch", {12, Dynamic(), 7.9});
    // Arguments left out are filled in as 0, and the null string stays null.
    call(Dynamic(e), "dispatch", {Dynamic()});
    EXPECT_EQ(seen, (std::vector<std::string>{"12 0 7", "null 0 0"}));

    auto w = rt::make<Event_plat_ui_Window_Void>();
    int nulls = 0;
    w->add([&](rt::Ref<ui::Window> win) { nulls += win ? 0 : 1; });
    // An object of the wrong class reaches the listener as a null reference; the dispatch itself
    // still goes ahead.
    call(Dynamic(w), "dispatch", {Dynamic(rt::make<rt::Array>())});  // not a window
    EXPECT_EQ(nulls, 1);
}

TEST_F(EventReflectionTest, FunctionValuesAddedByNameMatchThemselves) {
    auto e = rt::make<Event_Int_Void>();
    std::string log;
    auto f = rt::make<rt::Function>([&](rt::Args a) {
        log += std::to_string(a[0].toInt());
        return Dynamic();
    });
    call(Dynamic(e), "add", {Dynamic(f), false, 5});
    // Leaves out the last two arguments, so the same function is held a second time with the
    // default priority, below the 5 of the first entry.
    call(Dynamic(e), "add", {Dynamic(f)});
    EXPECT_TRUE(call(Dynamic(e), "has", {Dynamic(f)}).toBool());
    e->dispatch(3);
    // Each entry is called once: adding a function again does not replace the earlier entry.
    EXPECT_EQ(log, "33");
    Dynamic held = rt::Reflect::field(Dynamic(e), "__listeners");
    rt::Array* listeners = held.asArray();
    ASSERT_EQ(listeners->length(), 2);
    EXPECT_TRUE(rt::sameFunction(listeners->get(0), Dynamic(f)));
    Dynamic priorities = rt::Reflect::field(Dynamic(e), "__priorities");
    EXPECT_EQ(priorities.asArray()->get(0).toInt(), 5);
    // Writing one list by name keeps the other two: the listeners stay, with the new priorities.
    auto lowered = rt::make<rt::Array>();
    lowered->push(Dynamic(1));
    lowered->push(Dynamic(2));
    rt::Reflect::setField(Dynamic(e), "__priorities", Dynamic(lowered));
    // The priorities were written as 1, 2 and read back as 2, 1, so writing the list also puts the
    // entries back into descending order.
    EXPECT_EQ(e->priorities_list_(), (std::vector<int32_t>{2, 1}));
    log.clear();
    e->dispatch(4);
    EXPECT_EQ(log, "44");
    call(Dynamic(e), "remove", {Dynamic(f)});
    // A single remove drops both entries of the function.
    EXPECT_EQ(e->size(), 0u);
    EXPECT_FALSE(call(Dynamic(e), "has", {Dynamic(f)}).toBool());
}

TEST_F(EventReflectionTest, ABoundDispatchForwardsToAnotherSignal) {
    auto from = rt::make<Event_Int_Int_Void>();
    auto to = rt::make<Event_Int_Int_Void>();
    int sum = 0;
    // Weighs the first argument by ten, so swapped arguments show: 4 and 2 give 42, not 24. The
    // later dispatch of 1 and 1 adds 11, which makes 53.
    to->add([&](int32_t a, int32_t b) { sum += a * 10 + b; });
    // The value read from the field remembers its signal, so it can serve as a listener elsewhere.
    call(Dynamic(from), "add", {rt::Reflect::field(Dynamic(to), "dispatch")});
    from->dispatch(4, 2);
    EXPECT_EQ(sum, 42);
    // The natively bound dispatch forwards too, and is found again when bound anew.
    auto other = rt::make<Event_Int_Int_Void>();
    other->add(rt::bind(to.get(), &Event_Int_Int_Void::dispatch));
    other->dispatch(1, 1);
    EXPECT_EQ(sum, 53);
    EXPECT_TRUE(other->has(rt::bind(to.get(), &Event_Int_Int_Void::dispatch)));
}

TEST_F(EventReflectionTest, UntypedEventKeepsTheListOperations) {
    auto e = rt::make<UntypedEvent>();
    auto f = rt::make<rt::Function>([](rt::Args) { return Dynamic(); });
    auto g = rt::make<rt::Function>([](rt::Args) { return Dynamic(); });
    e->add(Dynamic(f), false, 0);
    e->add(Dynamic(g), true, 5);
    // Goes behind g, which has the same priority but came earlier, and ahead of the first f at 0.
    // The order is now g, f, f.
    e->add(Dynamic(f), false, 5);
    EXPECT_TRUE(rt::sameFunction(e->listeners_[0], Dynamic(g)));
    EXPECT_EQ(e->priorities_, (std::vector<int32_t>{5, 5, 0}));
    // Stores the opposite of the second argument of add: g was added with true, meaning once, and
    // so holds false.
    EXPECT_EQ(e->repeat_, (std::vector<bool>{false, true, true}));
    e->remove(Dynamic(f));
    EXPECT_EQ(e->listeners_.size(), 1u);
    // This class offers no dispatch through reflection, and the lookup gives null instead of an
    // error.
    EXPECT_TRUE(rt::Reflect::field(Dynamic(e), "dispatch").isNull());
    e->cancel();
    EXPECT_TRUE(rt::Reflect::field(Dynamic(e), "canceled").toBool());
}

}  // namespace
}  // namespace plat::app
