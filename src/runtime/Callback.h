#pragma once
// Callbacks with identity. A callback made from a lambda equals only itself and its copies; one made
// with bind(obj, &Cls::method) equals any other made from the same object and method, which is what
// removing a listener needs. A bound callback holds its object weakly: once the object is gone, calling
// it does nothing, and expired() tells a dispatcher to skip it.
#include <cstring>
#include <type_traits>
#include <utility>

#include "runtime/Object.h"

namespace rt {

[[noreturn]] void throwNullFunction();

namespace detail {
// The bytes of a pointer to member function, which compare equal for the same method.
struct MethodKey {
    unsigned char bytes[16] = {};
    template <class M>
    static MethodKey of(M m) noexcept {
        static_assert(sizeof(M) <= sizeof(bytes), "pointer to member too large");
        MethodKey k;
        std::memcpy(k.bytes, &m, sizeof(M));
        return k;
    }
    friend bool operator==(const MethodKey& a, const MethodKey& b) noexcept {
        return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0;
    }
};
}  // namespace detail

template <class Sig>
class Callback;

template <class R, class... A>
class Callback<R(A...)> {
public:
    Callback() noexcept = default;
    Callback(std::nullptr_t) noexcept {}
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Callback> &&
                                                std::is_invocable_r_v<R, F&, A...>>>
    Callback(F&& f) : impl_(make<Lambda<std::decay_t<F>>>(std::forward<F>(f))) {}

    // Calls the callback; throws "Null Function Pointer" when it is null. A bound callback whose
    // object died does nothing and returns R().
    R operator()(A... args) const {
        if (!impl_) throwNullFunction();
        return impl_->invoke(std::forward<A>(args)...);
    }

    explicit operator bool() const noexcept { return static_cast<bool>(impl_); }
    // True for a bound callback whose object is gone.
    bool expired() const noexcept { return impl_ && impl_->identity && impl_->expired(); }

    friend bool operator==(const Callback& a, const Callback& b) noexcept {
        if (a.impl_ == b.impl_) return true;
        if (!a.impl_ || !b.impl_) return false;
        return a.impl_->identity && a.impl_->identity == b.impl_->identity && a.impl_->method == b.impl_->method;
    }

    template <class C, class M>
    static Callback bound(C* obj, M method) {
        Callback c;
        c.impl_ = make<Bound<C, M>>(obj, method);
        return c;
    }

private:
    struct Impl : Object {
        virtual R invoke(A... args) = 0;
        virtual bool expired() const noexcept { return false; }
        const void* identity = nullptr;  // the object's weak block, for bound callbacks
        detail::MethodKey method;
    };

    template <class F>
    struct Lambda final : Impl {
        template <class G>
        explicit Lambda(G&& g) : fn(std::forward<G>(g)) {}
        R invoke(A... args) override { return fn(std::forward<A>(args)...); }
        F fn;
    };

    template <class C, class M>
    struct Bound final : Impl {
        Bound(C* obj, M m) : target(obj), fn(m) {
            this->identity = target.identity_();
            this->method = detail::MethodKey::of(m);
        }
        R invoke(A... args) override {
            Ref<C> self = target.lock();
            if (!self) return R();
            return (self.get()->*fn)(std::forward<A>(args)...);
        }
        bool expired() const noexcept override { return target.expired(); }
        WeakRef<C> target;
        M fn;
    };

    Ref<Impl> impl_;
};

// A callback calling obj->method, holding obj weakly.
template <class C, class R, class... A>
Callback<R(A...)> bind(C* obj, R (C::*method)(A...)) {
    return Callback<R(A...)>::bound(obj, method);
}
template <class C, class R, class... A>
Callback<R(A...)> bind(const C* obj, R (C::*method)(A...) const) {
    return Callback<R(A...)>::bound(obj, method);
}
template <class C, class D, class R, class... A,
          class = std::enable_if_t<std::is_base_of_v<D, C> && !std::is_same_v<C, D>>>
Callback<R(A...)> bind(C* obj, R (D::*method)(A...)) {
    return Callback<R(A...)>::bound(static_cast<D*>(obj), method);
}

}  // namespace rt
