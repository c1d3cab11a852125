/*
 * Makes the native event records creatable, readable and writable by name. A small fluent builder,
 * Record, turns member pointers into property accessors and a list of parameter types into a
 * factory, and both paths send incoming values through the same three converters. Registration is
 * then one chained statement for a record: its fields first, then ctor, which also adds `clone`.
 */
#include "plat/app/_internal/EventInfoClasses.h"

#include "plat/_internal/backend/native/EventInfo.h"

#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"

namespace plat::app::_internal {

using namespace ::plat::_internal::backend::native;

namespace {

using rt::Dynamic;

// Values written by name are converted to the field's type: to an int, a float truncates toward zero and
// keeps its low 32 bits (NaN and infinities give 0), a boolean gives 1 or 0; to a float, numbers as they
// are; to a string, anything but null its text form. Everything else gives 0.
int32_t toIntField(const Dynamic& v) {
    if (v.isInt()) return v.asInt();
    // For example -1.9 becomes -1, and 4294967297.5 becomes 1, the low 32 bits of 4294967297.
    if (v.isDouble()) return rt::num::wrapToInt32(v.asDouble());
    if (v.isBool()) return v.asBool() ? 1 : 0;
    return 0;
}

// Unlike in toIntField, a boolean is not taken as a number: true gives 0.0 here but 1 there.
double toFloatField(const Dynamic& v) { return v.isNumber() ? v.asDouble() : 0.0; }

// Null is caught first so that it gives a default string and not a text form of null.
rt::String toStringField(const Dynamic& v) { return v.isNull() ? rt::String() : v.toString(); }

// Collects the by-name description of one record type T. The setters return the builder itself, so
// a whole registration is one expression on a temporary, which lives until the statement ends. The
// letter of a method picks the conversion for its field: i for int32_t, e for an enum, f for
// double, s for a string.
template <class T>
class Record {
public:
    explicit Record(const char* name) : b_(name) {}

    Record& i(const char* name, int32_t T::*m) {
        // The accessors capture only the member pointer and cast without a check, so they must be
        // called on a T.
        add(name, [m](rt::Object& o) { return Dynamic(static_cast<T&>(o).*m); },
            [m](rt::Object& o, const Dynamic& v) { static_cast<T&>(o).*m = toIntField(v); });
        return *this;
    }
    // The kind of a record reads by name as its number, and any number written is kept as it is.
    template <class E>
    Record& e(const char* name, E T::*m) {
        // The enum is widened to int32_t for reading, and writing casts back without a range
        // check, so a record can hold a kind that no enumerator names. The switches that consume
        // records need their default branch for this.
        add(name, [m](rt::Object& o) { return Dynamic(static_cast<int32_t>(static_cast<T&>(o).*m)); },
            [m](rt::Object& o, const Dynamic& v) { static_cast<T&>(o).*m = static_cast<E>(toIntField(v)); });
        return *this;
    }
    Record& f(const char* name, double T::*m) {
        add(name, [m](rt::Object& o) { return Dynamic(static_cast<T&>(o).*m); },
            [m](rt::Object& o, const Dynamic& v) { static_cast<T&>(o).*m = toFloatField(v); });
        return *this;
    }
    Record& s(const char* name, rt::String T::*m) {
        add(name, [m](rt::Object& o) { return Dynamic(static_cast<T&>(o).*m); },
            [m](rt::Object& o, const Dynamic& v) { static_cast<T&>(o).*m = toStringField(v); });
        return *this;
    }
    // P lists the parameter types of T's constructor in the constructor's own order, which differs
    // from the order of the field calls. The null tuple pointer only carries those types into make
    // for deduction and is never dereferenced.
    template <class... P>
    Record& ctor() {
        b_.factory([](rt::Args a) -> rt::Ref<rt::Object> {
            return make(a, std::index_sequence_for<P...>{}, static_cast<std::tuple<P...>*>(nullptr));
        });
        b_.method("clone", &T::clone);
        return *this;
    }

private:
    // Pairs each parameter type with the argument at its index. Missing arguments are read as null
    // and so become 0, 0.0 or a default string, and surplus ones are ignored: a GamepadEventInfo
    // made from two arguments gets its kind and first integer, and zeros for the rest.
    template <size_t... I, class... P>
    static rt::Ref<rt::Object> make(rt::Args a, std::index_sequence<I...>, std::tuple<P...>*) {
        return rt::make<T>(convert<P>(I < a.size() ? a[I] : Dynamic())...);
    }
    // Chosen at compile time. Whatever is not int32_t, an enum or double falls to the string
    // branch, so a constructor with another parameter type needs a branch of its own.
    template <class P>
    static P convert(const Dynamic& v) {
        if constexpr (std::is_same_v<P, int32_t>) return toIntField(v);
        else if constexpr (std::is_enum_v<P>) return static_cast<P>(toIntField(v));
        else if constexpr (std::is_same_v<P, double>) return toFloatField(v);
        else return toStringField(v);
    }
    template <class G, class S>
    void add(const char* name, G get, S set) {
        // Appends straight to the class's property list, so properties stand there in the order of
        // the chained calls.
        b_.info().properties.push_back(rt::PropertyInfo{rt::String(name), get, set, true});
    }
    rt::ClassBuilder<T> b_;
};

}  // namespace

void registerEventInfoClasses() {
    const char* p = "plat._internal.backend.native.";
    // Returns a temporary string; the pointer from c_str() stays valid to the end of the full
    // statement, which covers the whole chain it starts.
    auto name = [p](const char* cls) { return std::string(p) + cls; };
    using A = ApplicationEventInfo;
    Record<A>(name("ApplicationEventInfo").c_str()).i("deltaTime", &A::deltaTime).e("type", &A::type).ctor<ApplicationEventKind, int32_t>();
    using C = ClipboardEventInfo;
    Record<C>(name("ClipboardEventInfo").c_str()).e("type", &C::type).ctor<ClipboardEventKind>();
    using D = DropEventInfo;
    Record<D>(name("DropEventInfo").c_str()).s("file", &D::file).e("type", &D::type).ctor<DropEventKind, rt::String>();
    using G = GamepadEventInfo;
    Record<G>(name("GamepadEventInfo").c_str())
        .i("axis", &G::axis).i("button", &G::button).i("id", &G::id).e("type", &G::type).f("axisValue", &G::axisValue)
        .ctor<GamepadEventKind, int32_t, int32_t, int32_t, double>();
    using J = JoystickEventInfo;
    Record<J>(name("JoystickEventInfo").c_str())
        .i("id", &J::id).i("index", &J::index).e("type", &J::type).i("eventValue", &J::eventValue).f("x", &J::x)
        .f("y", &J::y)
        .ctor<JoystickEventKind, int32_t, int32_t, int32_t, double, double>();
    using K = KeyEventInfo;
    // keyCode is a double in the record, so it is registered with f and passed as double, while
    // the other numbers are int32_t.
    Record<K>(name("KeyEventInfo").c_str())
        .f("keyCode", &K::keyCode).i("modifier", &K::modifier).e("type", &K::type).i("windowID", &K::windowID)
        .ctor<KeyEventKind, int32_t, double, int32_t>();
    using M = MouseEventInfo;
    Record<M>(name("MouseEventInfo").c_str())
        .i("button", &M::button).f("movementX", &M::movementX).f("movementY", &M::movementY).e("type", &M::type)
        .i("windowID", &M::windowID).f("x", &M::x).f("y", &M::y)
        .ctor<MouseEventKind, int32_t, double, double, int32_t, double, double>();
    using R = RenderEventInfo;
    Record<R>(name("RenderEventInfo").c_str()).e("type", &R::type).ctor<RenderEventKind>();
    using S = SensorEventInfo;
    Record<S>(name("SensorEventInfo").c_str())
        .i("id", &S::id).f("x", &S::x).f("y", &S::y).f("z", &S::z).e("type", &S::type)
        .ctor<SensorEventKind, int32_t, double, double, double>();
    using T = TextEventInfo;
    // Six fields but five constructor parameters: one field is not set through the factory's
    // arguments and has to be written by name.
    Record<T>(name("TextEventInfo").c_str())
        .i("id", &T::id).i("length", &T::length).i("start", &T::start).s("text", &T::text).e("type", &T::type)
        .i("windowID", &T::windowID)
        .ctor<TextEventKind, int32_t, rt::String, int32_t, int32_t>();
    using U = TouchEventInfo;
    // The type list follows the constructor and not the chain: the kind is the first parameter
    // although `type` is the sixth field registered.
    Record<U>(name("TouchEventInfo").c_str())
        .i("device", &U::device).f("dx", &U::dx).f("dy", &U::dy).i("id", &U::id).f("pressure", &U::pressure)
        .e("type", &U::type).f("x", &U::x).f("y", &U::y)
        .ctor<TouchEventKind, double, double, int32_t, double, double, double, int32_t>();
    using W = WindowEventInfo;
    Record<W>(name("WindowEventInfo").c_str())
        .i("height", &W::height).e("type", &W::type).i("width", &W::width).i("windowID", &W::windowID).i("x", &W::x)
        .i("y", &W::y)
        .ctor<WindowEventKind, int32_t, int32_t, int32_t, int32_t, int32_t>();
}

}  // namespace plat::app::_internal
