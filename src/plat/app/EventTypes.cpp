/*
 * Publishes the signal classes for reflection, so that code holding only dynamic values can add,
 * find, remove and dispatch listeners by name. A function value coming in is wrapped as a typed
 * callback that turns its arguments into dynamic values, and a table for each argument list pairs
 * signal, function and callback so that later calls reach the same entry. Dispatch by name
 * converts the other way, from dynamic arguments to the signal's types, and then takes the
 * ordinary dispatch. Writing any of the three list properties empties the signal and adds its
 * entries again.
 */
#include "plat/app/EventTypes.h"

#include <tuple>

#include "plat/app/UntypedEvent.h"
#include "plat/graphics/RenderContext.h"
#include "plat/ui/Gamepad.h"
#include "plat/ui/Joystick.h"
#include "plat/ui/Touch.h"
#include "plat/ui/Window.h"
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Reflect.h"

namespace plat::app {

namespace {

using rt::Dynamic;
using rt::Ref;

// Conversions of a dispatch's arguments: a null or missing number becomes 0, a string parameter takes
// the value's string form (null stays null), an object parameter null when the value is not one.
template <class T>
T argFrom(const Dynamic& d) {
    if constexpr (std::is_same_v<T, ui::MouseWheelMode>) {
        // A mode may arrive as an enum value or as a plain number: the enum value with index 2 and
        // the integer 2 give the same mode.
        return static_cast<ui::MouseWheelMode>(d.isEnum() ? d.asEnum().index : d.toInt());
    } else {
        return rt::fromDynamic<T>(d);
    }
}

template <class T>
Dynamic argTo(const T& v) {
    if constexpr (std::is_same_v<T, ui::MouseWheelMode>) {
        // While no enum is registered under this name the listener gets the bare index as an
        // integer, which argFrom accepts too.
        const rt::EnumInfo* e = rt::Registry::findEnum("plat.ui.MouseWheelMode");
        return e ? Dynamic(rt::EnumValue{e, static_cast<int32_t>(v)}) : Dynamic(static_cast<int32_t>(v));
    } else {
        return rt::toDynamic(v);
    }
}

// Listeners added by name are function values. Each signal remembers the callback it made for each
// function, so that adding, finding and removing the same function value (or the same method bound
// again) all meet the same entry. The table holds the function for as long as its signal lives.
template <class... A>
struct NamedListeners {
    struct Entry {
        // Weak, so that an entry does not keep its signal alive.
        rt::WeakRef<rt::Object> signal;
        Ref<rt::Function> fn;
        rt::Callback<void(A...)> callback;
    };
    // One table per argument list, not per signal class: signals with the same parameter types
    // share it, which is why each lookup also compares the signal.
    static std::vector<Entry>& table() {
        static std::vector<Entry> t;
        return t;
    }
    // Runs only when callbackFor is about to add an entry, so a dead signal's entries stay until
    // then or until the reset hook clears the table.
    static void prune() {
        auto& t = table();
        std::erase_if(t, [](const Entry& e) { return e.signal.expired(); });
    }
    static const Entry* find(rt::Object* signal, const Dynamic& fn) {
        // A dead signal locks to null and so matches nothing, even when a new signal was allocated
        // at its old address. The pointer returned points into the vector and holds only until the
        // table next changes.
        for (const Entry& e : table())
            if (e.signal.lock().get() == signal && rt::sameFunction(Dynamic(e.fn), fn)) return &e;
        return nullptr;
    }
    // Gives null for a value that is not a function, and for an unknown function when create is
    // false, so has and remove never grow the table.
    static rt::Callback<void(A...)> callbackFor(rt::Object* signal, const Dynamic& fn, bool create) {
        if (fn.isNull() || !fn.asFunction()) return nullptr;
        if (const Entry* e = find(signal, fn)) return e->callback;
        if (!create) return nullptr;
        prune();
        Ref<rt::Function> f(fn.asFunction());
        rt::Callback<void(A...)> cb = [f](A... args) {
            // The extra null keeps the array from having zero length when the signal has no
            // parameters; the count passed on leaves it out, so two arguments make three elements
            // and a count of 2.
            Dynamic list[] = {argTo(args)..., Dynamic()};
            f->call(rt::Args(list, sizeof...(A)));
        };
        table().push_back(Entry{rt::WeakRef<rt::Object>(signal), f, cb});
        return cb;
    }
    static Dynamic functionOf(rt::Object* signal, const rt::Callback<void(A...)>& cb) {
        if (!cb) return Dynamic();
        for (const Entry& e : table())
            if (e.callback == cb && e.signal.lock().get() == signal) return Dynamic(e.fn);
        // A listener added natively has no table entry, so it gets a new wrapper on every read;
        // two reads give different function objects for it.
        return Dynamic(rt::make<rt::Function>([cb](rt::Args a) {
            callWith(cb, a, std::index_sequence_for<A...>{});
            return Dynamic();
        }));
    }
    template <size_t... I>
    static void callWith(const rt::Callback<void(A...)>& cb, rt::Args a, std::index_sequence<I...>) {
        // Arguments beyond the signal's parameters are ignored and missing ones read as null: for
        // two integers, a single argument 7 calls cb(7, 0).
        cb(argFrom<A>(I < a.size() ? a[I] : Dynamic())...);
    }
};

// Rebuilds the entries from three arrays written by name; missing positions take the defaults. The
// arrays are copies: two of them are usually the signal's own lists, which the rebuild empties first.
template <class E, class... A>
void rebuild(E& e, std::vector<rt::Callback<void(A...)>> ls, std::vector<int32_t> ps, std::vector<bool> rs) {
    // add sorts by priority, so the result can differ from the order in ls: listeners a, b, c with
    // priorities {0, 5} end as b, a, c, the missing priority counting as 0. A repeat flag is the
    // opposite of add's once. Emptying the list also moves a running dispatch's cursor back to 0,
    // so that dispatch goes on from the start of the rebuilt list.
    e.removeAll();
    for (size_t i = 0; i < ls.size(); ++i)
        e.add(ls[i], i < rs.size() ? !rs[i] : false, i < ps.size() ? ps[i] : 0);
}

// The unnamed pointer is never read; its type lets the compiler deduce A from the Event base of E.
template <class E, class... A>
void registerSignal(const char* name, Event<A...>*) {
    using Named = NamedListeners<A...>;
    using L = rt::Callback<void(A...)>;
    rt::ClassBuilder<E> b(name);
    b.template constructor<>();
    b.field("canceled", &E::canceled);
    // The listeners, priorities and repeat flags read as arrays; writing one rebuilds the listener list.
    b.property(
        "__repeat", &E::repeat_list_,
        [](E& e, const std::vector<bool>& rs) { rebuild(e, e.listeners_list_(), e.priorities_list_(), rs); },
        rt::listed);
    b.property(
        "__priorities", &E::priorities_list_,
        [](E& e, const std::vector<int32_t>& ps) { rebuild(e, e.listeners_list_(), ps, e.repeat_list_()); },
        rt::listed);
    b.property(
        "__listeners",
        [](E& e) {
            auto a = rt::make<rt::Array>();
            for (const L& l : e.listeners_list_()) a->push(Named::functionOf(&e, l));
            return a;
        },
        [](E& e, const Dynamic& v) {
            // A value that is not an array leaves this empty, and the signal then ends up without
            // listeners. Otherwise the old priorities and flags apply by position: with priorities
            // {5, 0}, the first function written gets 5, whichever function had it before.
            std::vector<L> ls;
            if (rt::Array* a = v.asArray())
                for (const Dynamic& d : a->items) ls.push_back(Named::callbackFor(&e, d, true));
            rebuild(e, ls, e.priorities_list_(), e.repeat_list_());
        },
        rt::listed);
    // By name a listener is a function value; the same function finds the same listener again.
    b.method("add", [](E& e, const Dynamic& fn, bool once, int32_t priority) {
        e.add(Named::callbackFor(&e, fn, true), once, priority);
    });
    b.method("cancel", &E::cancel).method("removeAll", &E::removeAll);
    b.method("has", [](E& e, const Dynamic& fn) {
        // Null here means the function was never added by name to this signal, so the list need
        // not be searched.
        L cb = Named::callbackFor(&e, fn, false);
        return cb && e.has(cb);
    });
    b.method("remove", [](E& e, const Dynamic& fn) {
        if (L cb = Named::callbackFor(&e, fn, false)) e.remove(cb);
    });
    b.method("dispatch", [](rt::Object& o, rt::Args a) {
        // Holds the signal until the bound call has returned, since a listener may drop the last
        // other reference to it.
        Ref<E> keep(&static_cast<E&>(o));
        Named::callWith(rt::bind(keep.get(), &E::dispatch), a, std::index_sequence_for<A...>{});
        return Dynamic();
    });
    // The static table would otherwise go on holding the functions. After a clear, has and remove
    // no longer find functions added earlier, even on a signal that still lives.
    rt::Registry::addResetHook([] { Named::table().clear(); });
}

}  // namespace

// The class name is built from the macro argument: Event_Int_Void registers as
// plat.app._Event_Int_Void. The null pointer serves only the deduction of the argument types.
#define PLAT_REGISTER_SIGNAL(Name) \
    void Name::registerClass() { registerSignal<Name>("plat.app._" #Name, static_cast<Name*>(nullptr)); }
PLAT_REGISTER_SIGNAL(Event_Void_Void)
PLAT_REGISTER_SIGNAL(Event_Int_Void)
PLAT_REGISTER_SIGNAL(Event_Int_Int_Void)
PLAT_REGISTER_SIGNAL(Event_Int_Float_Void)
PLAT_REGISTER_SIGNAL(Event_Int_Float_Float_Void)
PLAT_REGISTER_SIGNAL(Event_Int_plat_ui_JoystickHatPosition_Void)
PLAT_REGISTER_SIGNAL(Event_Float_Float_Void)
PLAT_REGISTER_SIGNAL(Event_Float_Float_Float_Void)
PLAT_REGISTER_SIGNAL(Event_Float_Float_plat_ui_MouseButton_Void)
PLAT_REGISTER_SIGNAL(Event_Float_Float_Int_Void)
PLAT_REGISTER_SIGNAL(Event_Float_Float_plat_ui_MouseWheelMode_Void)
PLAT_REGISTER_SIGNAL(Event_String_Void)
PLAT_REGISTER_SIGNAL(Event_String_Int_Int_Void)
PLAT_REGISTER_SIGNAL(Event_plat_ui_KeyCode_plat_ui_KeyModifier_Void)
PLAT_REGISTER_SIGNAL(Event_plat_graphics_RenderContext_Void)
PLAT_REGISTER_SIGNAL(Event_plat_ui_Window_Void)
PLAT_REGISTER_SIGNAL(Event_plat_ui_Gamepad_Void)
PLAT_REGISTER_SIGNAL(Event_plat_ui_GamepadAxis_Float_Void)
PLAT_REGISTER_SIGNAL(Event_plat_ui_GamepadButton_Void)
PLAT_REGISTER_SIGNAL(Event_plat_ui_Joystick_Void)
PLAT_REGISTER_SIGNAL(Event_plat_ui_Touch_Void)
PLAT_REGISTER_SIGNAL(Event_Dynamic_Void)
PLAT_REGISTER_SIGNAL(Event_ofEvents_T_Void)
#undef PLAT_REGISTER_SIGNAL

void registerEventClasses() {
    // The macro lines only define registerClass; a new signal needs its line there and its call
    // here.
    Event_Void_Void::registerClass();
    Event_Int_Void::registerClass();
    Event_Int_Int_Void::registerClass();
    Event_Int_Float_Void::registerClass();
    Event_Int_Float_Float_Void::registerClass();
    Event_Int_plat_ui_JoystickHatPosition_Void::registerClass();
    Event_Float_Float_Void::registerClass();
    Event_Float_Float_Float_Void::registerClass();
    Event_Float_Float_plat_ui_MouseButton_Void::registerClass();
    Event_Float_Float_Int_Void::registerClass();
    Event_Float_Float_plat_ui_MouseWheelMode_Void::registerClass();
    Event_String_Void::registerClass();
    Event_String_Int_Int_Void::registerClass();
    Event_plat_ui_KeyCode_plat_ui_KeyModifier_Void::registerClass();
    Event_plat_graphics_RenderContext_Void::registerClass();
    Event_plat_ui_Window_Void::registerClass();
    Event_plat_ui_Gamepad_Void::registerClass();
    Event_plat_ui_GamepadAxis_Float_Void::registerClass();
    Event_plat_ui_GamepadButton_Void::registerClass();
    Event_plat_ui_Joystick_Void::registerClass();
    Event_plat_ui_Touch_Void::registerClass();
    Event_Dynamic_Void::registerClass();
    Event_ofEvents_T_Void::registerClass();
    UntypedEvent::registerClass();
}

}  // namespace plat::app
