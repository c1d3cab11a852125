#pragma once
// The reflection table shared by the five element classes; included only by their .cpp files.
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Reflect.h"

namespace kite::_Vector::detail {

template <class V>
V argAt(rt::Args a, size_t i) {
    return rt::fromDynamic<V>(i < a.size() ? a[i] : rt::Dynamic());
}

// The element array argument of a constructor by name: the element class's own array type is adopted;
// a dynamic array is converted into a new one (unboxed classes cannot share it).
template <class Self>
rt::Ref<typename Self::A> arrayArg(rt::Args a, size_t i) {
    using A = typename Self::A;
    rt::Dynamic d = i < a.size() ? a[i] : rt::Dynamic();
    if (rt::Ref<A> own = d.as<A>()) return own;
    if constexpr (!std::is_same_v<A, rt::Array>) {
        if (rt::Array* arr = d.asArray()) {
            rt::Ref<A> out = rt::make<A>();
            for (const rt::Dynamic& item : arr->items)
                out->items.push_back(Self::Traits_::store(rt::fromDynamic<typename Self::T>(item)));
            return out;
        }
    }
    return nullptr;
}

template <class Self>
void registerVector(std::string_view name, bool copyFlag) {
    using T = typename Self::T;
    rt::ClassBuilder<Self> b(name);
    rt::ClassInfo& info = b.info();
    b.factory([copyFlag](rt::Args a) -> rt::Ref<rt::Object> {
        auto array = arrayArg<Self>(a, 2);
        if constexpr (requires { Self(0, false, array, false); }) {
            return rt::make<Self>(argAt<int32_t>(a, 0), argAt<bool>(a, 1), array, copyFlag && argAt<bool>(a, 3));
        } else {
            (void)copyFlag;  // only the classes that may copy the caller's array read it
            return rt::make<Self>(argAt<int32_t>(a, 0), argAt<bool>(a, 1), array);
        }
    });
    auto self = [](rt::Object& o) -> Self& { return static_cast<Self&>(o); };
    info.properties.push_back(rt::PropertyInfo{
        rt::String("length"), [self](rt::Object& o) { return rt::Dynamic(self(o).get_length()); },
        [self](rt::Object& o, const rt::Dynamic& v) { self(o).set_length(v.toInt()); }, false});
    info.properties.push_back(rt::PropertyInfo{
        rt::String("fixed"), [self](rt::Object& o) { return rt::Dynamic(self(o).fixed); },
        [self](rt::Object& o, const rt::Dynamic& v) { self(o).fixed = v.toBool(); }, true});
    info.properties.push_back(rt::PropertyInfo{
        rt::String("tempIndex_"), [self](rt::Object& o) { return rt::Dynamic(self(o).tempIndex_); },
        [self](rt::Object& o, const rt::Dynamic& v) { self(o).tempIndex_ = v.toInt(); }, true});
    auto method = [&info](const char* n, std::function<rt::Dynamic(Self&, rt::Args)> f) {
        info.methods.push_back(rt::MethodInfo{rt::String(n), [f](rt::Object& o, rt::Args a) {
                                                  return f(static_cast<Self&>(o), a);
                                              }});
    };
    auto opt = [](const std::optional<T>& v) { return v ? rt::toDynamic(*v) : rt::Dynamic(); };
    auto fn = [](rt::Args a, size_t i) { return i < a.size() ? a[i] : rt::Dynamic(); };
    method("concat", [](Self& v, rt::Args a) {
        rt::Ref<typename Self::Base> other = argAt<rt::Ref<typename Self::Base>>(a, 0);
        return rt::Dynamic(v.concat(other));
    });
    method("copy", [](Self& v, rt::Args) { return rt::Dynamic(v.copy()); });
    method("filter", [fn](Self& v, rt::Args a) {
        rt::Dynamic f = fn(a, 0);
        return rt::Dynamic(v.filter([f](T x) {
            rt::Dynamic args[] = {rt::toDynamic(x)};
            return rt::Reflect::callMethod(f, args).toBool();
        }));
    });
    method("get", [](Self& v, rt::Args a) { return rt::toDynamic(v.get(argAt<int32_t>(a, 0))); });
    method("indexOf", [](Self& v, rt::Args a) {
        return rt::Dynamic(v.indexOf(argAt<T>(a, 0), argAt<int32_t>(a, 1)));
    });
    method("insertAt", [](Self& v, rt::Args a) {
        v.insertAt(argAt<int32_t>(a, 0), argAt<T>(a, 1));
        return rt::Dynamic();
    });
    method("join", [](Self& v, rt::Args a) {
        rt::String sep = argAt<rt::String>(a, 0);
        return rt::Dynamic(v.join(sep.isNull() ? rt::String(",") : sep));
    });
    method("lastIndexOf", [](Self& v, rt::Args a) {
        std::optional<int32_t> from;
        if (a.size() > 1 && !a[1].isNull()) from = a[1].toInt();
        return rt::Dynamic(v.lastIndexOf(argAt<T>(a, 0), from));
    });
    method("pop", [opt](Self& v, rt::Args) { return opt(v.pop()); });
    method("push", [](Self& v, rt::Args a) { return rt::Dynamic(v.push(argAt<T>(a, 0))); });
    method("removeAt", [](Self& v, rt::Args a) { return rt::toDynamic(v.removeAt(argAt<int32_t>(a, 0))); });
    method("reverse", [](Self& v, rt::Args) { return rt::Dynamic(v.reverse()); });
    method("set", [](Self& v, rt::Args a) { return rt::toDynamic(v.set(argAt<int32_t>(a, 0), argAt<T>(a, 1))); });
    method("shift", [opt](Self& v, rt::Args) { return opt(v.shift()); });
    method("slice", [](Self& v, rt::Args a) {
        int32_t start = argAt<int32_t>(a, 0);
        int32_t end = a.size() > 1 && !a[1].isNull() ? a[1].toInt() : 16777215;
        return rt::Dynamic(v.slice(start, end));
    });
    method("sort", [fn](Self& v, rt::Args a) {
        rt::Dynamic f = fn(a, 0);
        v.sort([f](T x, T y) {
            rt::Dynamic args[] = {rt::toDynamic(x), rt::toDynamic(y)};
            return rt::Reflect::callMethod(f, args).toInt();
        });
        return rt::Dynamic();
    });
    method("splice", [](Self& v, rt::Args a) {
        return rt::Dynamic(v.splice(argAt<int32_t>(a, 0), argAt<int32_t>(a, 1)));
    });
    method("toJSON", [](Self& v, rt::Args) { return rt::Dynamic(v.toJSON()); });
    method("toString", [](Self& v, rt::Args) { return rt::Dynamic(v.toString()); });
    method("unshift", [](Self& v, rt::Args a) {
        v.unshift(argAt<T>(a, 0));
        return rt::Dynamic();
    });
    method("get_length", [](Self& v, rt::Args) { return rt::Dynamic(v.get_length()); });
    method("set_length", [](Self& v, rt::Args a) { return rt::Dynamic(v.set_length(argAt<int32_t>(a, 0))); });
}

}  // namespace kite::_Vector::detail
