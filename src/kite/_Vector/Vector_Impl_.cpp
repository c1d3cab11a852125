/*
 * Makes the vector operations callable on dynamic values. Each registered static receives the
 * vector as its first argument, finds the concrete element class by run-time casts, converts the
 * other arguments to that class's element type and boxes the result again. The callback walks and
 * the inserting splice go back through the typed templates of the facade, while construction goes
 * through the factories of the element classes, which must therefore be registered before a vector
 * is made this way.
 */
#include "kite/_Vector/Vector_Impl_.h"

#include <string>

#include "kite/utils/_internal/Fail.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Reflect.h"
#include "runtime/Type.h"

namespace kite::_Vector {

namespace detail {

// Uses the registered class name of the object, or "Object" when it has no class info. The
// declaration is noreturn, so the throw helper must not come back; convert relies on that and
// returns its cast result without a second check.
void cannotConvert(const rt::Object& from, std::string_view to) {
    const rt::ClassInfo* c = from.classInfo_();
    std::string name = c ? c->name.str() : "Object";
    utils::_internal::throwTypeError("Error #1034: Type Coercion failed: cannot convert " + name + " to " +
                                     std::string(to) + ".");
}

namespace {

using rt::Dynamic;

// Calls f with the element-class object that `v` holds; null when it holds none.
template <class F>
Dynamic withVector(const Dynamic& v, F&& f) {
    // A null object fails all five casts, so a null vector and a foreign object both end in the
    // null result instead of an error. A new element class needs its own line here, or every
    // static would ignore it.
    rt::Object* o = v.asObject();
    if (auto* b = dynamic_cast<BoolVector*>(o)) return f(rt::Ref<BoolVector>(b));
    if (auto* i = dynamic_cast<IntVector*>(o)) return f(rt::Ref<IntVector>(i));
    if (auto* d = dynamic_cast<FloatVector*>(o)) return f(rt::Ref<FloatVector>(d));
    if (auto* fn = dynamic_cast<FunctionVector*>(o)) return f(rt::Ref<FunctionVector>(fn));
    if (auto* ob = dynamic_cast<ObjectVector*>(o)) return f(rt::Ref<ObjectVector>(ob));
    return Dynamic();
}

template <class V>
using Elem = typename V::element_type::T;

// Calls a dynamic function value with arguments.
Dynamic call(const Dynamic& f, std::initializer_list<Dynamic> args) {
    // The argument view is built from a pointer and a count; the list's storage lives in the
    // caller until this call has returned.
    return rt::Reflect::callMethod(f, rt::Args(args.begin(), args.size()));
}

// The four arguments follow the order of the factory in registerVector: length, fixed, items,
// copy. The copy flag counts only for a class whose constructor takes one and that was registered
// with copying on; otherwise the factory drops it.
template <class V>
Dynamic create(const Dynamic& n, const Dynamic& fixed, const Dynamic& array, bool copy) {
    Dynamic args[] = {n, fixed, array, Dynamic(copy)};
    return Dynamic(rt::Type::createInstance(rt::Registry::classOf<V>(), args));
}

// Shared by every and some: the first stops at a false answer, the second at a true one. An empty
// vector gives true for every and false for some, but a null vector gives null, not a bool.
Dynamic visit(const Dynamic& vec, const Dynamic& f, bool every) {
    return withVector(vec, [&](auto v) {
        using Ref = decltype(v);
        using Cls = typename Ref::element_type;
        // The callback is wrapped once per walk and gets element, index and the vector itself,
        // each boxed; its answer is turned into a bool.
        typename Vector_Impl_::Visitor<Cls> cb([f](Elem<Ref> x, int32_t i, rt::Ref<Cls> self) {
            return call(f, {rt::toDynamic(x), Dynamic(i), Dynamic(self)}).toBool();
        });
        return Dynamic(every ? Vector_Impl_::every(v, cb) : Vector_Impl_::some(v, cb));
    });
}

// Unboxes the items first, since the typed splice wants a list of the element type. With length 3,
// start -1 and two items, start becomes 2, the items go in at 2 and 3, and the removal then begins
// at 4, behind them.
Dynamic spliceDyn(Dynamic vec, int32_t start, int32_t deleteCount, Dynamic items) {
    return withVector(vec, [&](auto v) {
        using Ref = decltype(v);
        std::vector<Elem<Ref>> list;
        // Items that are null or not a dynamic array leave the list empty, so the call only
        // removes.
        if (rt::Array* a = items.asArray())
            for (const Dynamic& d : a->items) list.push_back(rt::fromDynamic<Elem<Ref>>(d));
        return Dynamic(Vector_Impl_::splice(v, start, deleteCount, list));
    });
}

}  // namespace
}  // namespace detail

void Vector_Impl_::registerClass() {
    using detail::withVector;
    using rt::Dynamic;
    using Args3 = Dynamic (*)(Dynamic, Dynamic, Dynamic);
    // The forwarded statics share one three-argument signature, which lets a single function
    // pointer type serve them all; a lambda leaves the parameters it does not need unnamed.
    rt::ClassBuilder<Vector_Impl_> b("kite._Vector.Vector_Impl_");
    // Each static takes the vector first, as a dynamic value, and acts on whichever element class it is.
    auto forward = [&b](const char* name, Args3 fn) { b.staticMethod(name, fn); };
    forward("concat", +[](Dynamic v, Dynamic o, Dynamic) {
        // The other vector must have the same element base. When it does not, the cast yields
        // null, which is also the default argument of the typed concat.
        return withVector(v, [&](auto x) { return Dynamic(x->concat(o.as<typename decltype(x)::element_type::Base>())); });
    });
    forward("copy", +[](Dynamic v, Dynamic, Dynamic) { return withVector(v, [](auto x) { return Dynamic(x->copy()); }); });
    forward("every", +[](Dynamic v, Dynamic f, Dynamic) { return detail::visit(v, f, true); });
    forward("some", +[](Dynamic v, Dynamic f, Dynamic) { return detail::visit(v, f, false); });
    forward("filter", +[](Dynamic v, Dynamic f, Dynamic) {
        return withVector(v, [&](auto x) {
            using E = typename decltype(x)::element_type::T;
            // The predicate keeps its own copy of the function value and unboxes the answer for
            // each element.
            return Dynamic(x->filter([f](E e) { return detail::call(f, {rt::toDynamic(e)}).toBool(); }));
        });
    });
    forward("get", +[](Dynamic v, Dynamic i, Dynamic) {
        return withVector(v, [&](auto x) { return rt::toDynamic(x->get(i.toInt())); });
    });
    forward("indexOf", +[](Dynamic v, Dynamic e, Dynamic from) {
        return withVector(v, [&](auto x) {
            using E = typename decltype(x)::element_type::T;
            return Dynamic(x->indexOf(rt::fromDynamic<E>(e), from.toInt()));
        });
    });
    forward("insertAt", +[](Dynamic v, Dynamic i, Dynamic e) {
        return withVector(v, [&](auto x) {
            using E = typename decltype(x)::element_type::T;
            x->insertAt(i.toInt(), rt::fromDynamic<E>(e));
            return Dynamic();
        });
    });
    forward("join", +[](Dynamic v, Dynamic sep, Dynamic) {
        return withVector(v, [&](auto x) { return Dynamic(x->join(sep.isNull() ? rt::String(",") : sep.toString())); });
    });
    forward("lastIndexOf", +[](Dynamic v, Dynamic e, Dynamic from) {
        return withVector(v, [&](auto x) {
            using E = typename decltype(x)::element_type::T;
            std::optional<int32_t> f;
            // Null leaves the start index unset, so the element class picks its own default; an
            // explicit 0 is passed on as 0.
            if (!from.isNull()) f = from.toInt();
            return Dynamic(x->lastIndexOf(rt::fromDynamic<E>(e), f));
        });
    });
    forward("pop", +[](Dynamic v, Dynamic, Dynamic) {
        // An empty result becomes null, which keeps it apart from a real element such as 0 or
        // false.
        return withVector(v, [](auto x) { auto r = x->pop(); return r ? rt::toDynamic(*r) : Dynamic(); });
    });
    forward("push", +[](Dynamic v, Dynamic e, Dynamic) {
        return withVector(v, [&](auto x) {
            using E = typename decltype(x)::element_type::T;
            return Dynamic(x->push(rt::fromDynamic<E>(e)));
        });
    });
    forward("removeAt", +[](Dynamic v, Dynamic i, Dynamic) {
        return withVector(v, [&](auto x) { return rt::toDynamic(x->removeAt(i.toInt())); });
    });
    forward("reverse", +[](Dynamic v, Dynamic, Dynamic) { return withVector(v, [](auto x) { return Dynamic(x->reverse()); }); });
    forward("set", +[](Dynamic v, Dynamic i, Dynamic e) {
        return withVector(v, [&](auto x) {
            using E = typename decltype(x)::element_type::T;
            return rt::toDynamic(x->set(i.toInt(), rt::fromDynamic<E>(e)));
        });
    });
    forward("shift", +[](Dynamic v, Dynamic, Dynamic) {
        return withVector(v, [](auto x) { auto r = x->shift(); return r ? rt::toDynamic(*r) : Dynamic(); });
    });
    forward("slice", +[](Dynamic v, Dynamic s, Dynamic e) {
        // A null end takes the same 16777215 that the typed slice and the element classes'
        // registration use as their default.
        return withVector(v, [&](auto x) { return Dynamic(x->slice(s.toInt(), e.isNull() ? 16777215 : e.toInt())); });
    });
    forward("sort", +[](Dynamic v, Dynamic f, Dynamic) {
        return withVector(v, [&](auto x) {
            using E = typename decltype(x)::element_type::T;
            // The comparison result is converted to an int, so a fractional answer from the
            // function does not reach the sort as such.
            x->sort([f](E a, E c) { return detail::call(f, {rt::toDynamic(a), rt::toDynamic(c)}).toInt(); });
            return Dynamic();
        });
    });
    // Registered directly because it has four parameters, two of them already int, and so does not
    // fit the shared signature.
    b.staticMethod("splice", &detail::spliceDyn);
    forward("toString", +[](Dynamic v, Dynamic, Dynamic) { return withVector(v, [](auto x) { return Dynamic(x->toString()); }); });
    forward("unshift", +[](Dynamic v, Dynamic e, Dynamic) {
        return withVector(v, [&](auto x) {
            using E = typename decltype(x)::element_type::T;
            x->unshift(rt::fromDynamic<E>(e));
            return Dynamic();
        });
    });
    // convert takes any vector and hands it back unchanged: the element type is static information.
    forward("convert", +[](Dynamic v, Dynamic, Dynamic) { return v; });
    // Construction by name goes through the element classes' factories, which also take dynamic arrays.
    forward("toBoolVector", +[](Dynamic n, Dynamic f, Dynamic a) { return detail::create<BoolVector>(n, f, a, false); });
    // An int vector given a dynamic array gets a newly converted typed array from the factory;
    // only an array of the class's own type can be adopted.
    forward("toIntVector", +[](Dynamic n, Dynamic f, Dynamic a) { return detail::create<IntVector>(n, f, a, false); });
    // Float and object vectors ask for a copy, as the typed construction functions do, so that
    // later changes to the caller's array stay out of the vector.
    forward("toFloatVector", +[](Dynamic n, Dynamic f, Dynamic a) { return detail::create<FloatVector>(n, f, a, true); });
    forward("toFunctionVector", +[](Dynamic n, Dynamic f, Dynamic a) { return detail::create<FunctionVector>(n, f, a, false); });
    forward("toObjectVector", +[](Dynamic n, Dynamic f, Dynamic a) { return detail::create<ObjectVector>(n, f, a, true); });
    // A null vector is an object vector, built with the same arguments.
    forward("toNullVector", +[](Dynamic n, Dynamic f, Dynamic a) { return detail::create<ObjectVector>(n, f, a, true); });
    // All five names return the argument itself, with no copy and no check of its element class.
    for (const char* name : {"fromBoolVector", "fromIntVector", "fromFloatVector", "fromFunctionVector", "fromObjectVector"})
        forward(name, +[](Dynamic v, Dynamic, Dynamic) { return v; });
    forward("get_fixed", +[](Dynamic v, Dynamic, Dynamic) { return withVector(v, [](auto x) { return Dynamic(x->fixed); }); });
    forward("set_fixed", +[](Dynamic v, Dynamic f, Dynamic) {
        return withVector(v, [&](auto x) { return Dynamic(x->fixed = f.toBool()); });
    });
    forward("get_length", +[](Dynamic v, Dynamic, Dynamic) { return withVector(v, [](auto x) { return Dynamic(x->get_length()); }); });
    forward("set_length", +[](Dynamic v, Dynamic n, Dynamic) {
        return withVector(v, [&](auto x) { return Dynamic(x->set_length(n.toInt())); });
    });
}

}  // namespace kite::_Vector
