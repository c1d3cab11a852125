#pragma once
// A reflection-table builder for the shell's classes: rt::ClassBuilder's calls, chainable, with a static
// method registration that compiles for every function pointer (rt::ClassBuilder::staticMethod hands an
// lvalue to a parameter that takes an rvalue). Include only in .cpp files.
#include "runtime/ClassBuilder.h"

namespace plat::app {

template <class T>
class Builder {
public:
    explicit Builder(std::string_view name, const rt::ClassInfo* base = nullptr) : b_(name, base) {}

    rt::ClassInfo& info() { return b_.info(); }
    template <class... P>
    Builder& constructor() {
        b_.template constructor<P...>();
        return *this;
    }
    Builder& factory(std::function<rt::Ref<rt::Object>(rt::Args)> f) {
        b_.factory(std::move(f));
        return *this;
    }
    template <class V>
    Builder& field(std::string_view name, V T::*member) {
        b_.field(name, member);
        return *this;
    }
    template <class G, class S = std::nullptr_t>
    Builder& property(std::string_view name, G getter, S setter = nullptr, bool listed = false) {
        b_.property(name, getter, setter, listed);
        return *this;
    }
    template <class M>
    Builder& method(std::string_view name, M m) {
        b_.method(name, m);
        return *this;
    }
    template <class V>
    Builder& staticField(std::string_view name, V* var) {
        b_.staticField(name, var);
        return *this;
    }
    Builder& staticConstant(std::string_view name, rt::Dynamic value) {
        b_.staticConstant(name, std::move(value));
        return *this;
    }
    template <class R, class... P>
    Builder& staticMethod(std::string_view name, R (*fn)(P...)) {
        rt::Ref<rt::Function> f = rt::make<rt::Function>(
            [fn](rt::Args a) { return rt::detail::invokeWith<R, R (*)(P...), P...>(+fn, a); });
        b_.info().statics.push_back(rt::StaticInfo{rt::String(name), [f] { return rt::Dynamic(f); }, {}});
        return *this;
    }
    Builder& interface() {
        b_.interface();
        return *this;
    }

private:
    rt::ClassBuilder<T> b_;
};

}  // namespace plat::app
