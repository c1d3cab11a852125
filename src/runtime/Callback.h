#pragma once
// Callbacks with identity. A callback made from a lambda equals only itself and its copies; one made
// with bind(obj, &Cls::method) equals any other made from the same object and method, which is what
// removing a listener needs. A bound callback holds its object weakly: once the object is gone, calling
// it does nothing, and expired() tells a dispatcher to skip it. A call on the main thread takes no
// reference and no atomic operation: it borrows the object for its duration (detail::Borrow); on any
// other thread it holds the object with a strong reference while the method runs.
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

// How a call passes an argument on to the callable: scalars and references as they are, anything
// else by const reference, so that a dispatcher passes its one copy to every listener.
template <class T>
using CallArg = std::conditional_t<std::is_reference_v<T> || std::is_scalar_v<T>, T, const T&>;

template <class Sig>
class Callback;

template <class R, class... A>
class Callback<R(A...)> {
public:
    Callback() noexcept = default;
    Callback(std::nullptr_t) noexcept {}
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Callback> &&
                                                std::is_invocable_r_v<R, F&, CallArg<A>...>>>
    Callback(F&& f) : impl_(make<Lambda<std::decay_t<F>>>(std::forward<F>(f))) {}

    // Calls the callback; throws "Null Function Pointer" when it is null. A bound callback whose
    // object died does nothing and returns R().
    R operator()(A... args) const { return call_(args...); }

    // The same call without copying its arguments, for a dispatcher that passes them to each listener.
    // The call takes no reference: it borrows a bound callback's object (and a lambda's state) for its
    // duration, so the callable may drop the last reference to it, or to this callback, meanwhile.
    // That holds on the main thread; on any other thread the call holds the callback's state and its
    // object with strong references, as the main thread may drop the last ones meanwhile.
    R call_(CallArg<A>... args) const {
        Impl* i = impl_.get();
        if (!i) throwNullFunction();
        if (detail::onMainThread()) [[likely]]
            return i->callMain(*i, args...);
        Ref<Impl> held = impl_;
        return i->call(*i, args...);
    }
    // The same call for a dispatcher that checked once that it runs on the main thread: no thread
    // check per call.
    R callOnMain_(detail::OnMainThread, CallArg<A>... args) const {
        Impl* i = impl_.get();
        if (!i) throwNullFunction();
        return i->callMain(*i, args...);
    }

    // The call for a dispatcher on the main thread that calls many callbacks under one borrowing frame
    // of its own: the call makes no frame; it points the frame's `slot` at what it borrows (the bound
    // object, or a lambda's state) before running it, and the dispatcher lets that go after the call
    // (detail::Borrow::letGo_, detail::BorrowPair::letGoTurn_). A bound call whose object died does
    // nothing and leaves the slot as it was.
    R callIn_(const Object*& slot, CallArg<A>... args) const {
        Impl* i = impl_.get();
        if (!i) throwNullFunction();
        return i->callIn(*i, slot, args...);
    }

    explicit operator bool() const noexcept { return static_cast<bool>(impl_); }
    // Where the callable's state lives, for a caller that asks the memory for it ahead of a call.
    const void* address_() const noexcept { return impl_.get(); }
    // The call of callOnMain_ made from that address alone, by a dispatcher that took it from a
    // callback which is not null and keeps it alive until the call starts.
    static R callOnMainAt_(const void* address, detail::OnMainThread, CallArg<A>... args) {
        Impl* i = static_cast<Impl*>(const_cast<void*>(address));
        return i->callMain(*i, args...);
    }
    // The call of callIn_ made from that address alone, on the same terms.
    static R callInAt_(const void* address, const Object*& slot, CallArg<A>... args) {
        Impl* i = static_cast<Impl*>(const_cast<void*>(address));
        return i->callIn(*i, slot, args...);
    }
    // True for a bound callback whose object is gone (read on the object's thread).
    bool expired() const noexcept { return impl_ && impl_->identity && !impl_->identity->alive(); }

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
    // The call goes through a plain function pointer rather than a virtual: one load less per call.
    struct Impl : Object {
        using Call = R (*)(Impl&, CallArg<A>...);
        using CallIn = R (*)(Impl&, const Object*&, CallArg<A>...);
        Impl(Call c, Call m, CallIn in) : call(c), callMain(m), callIn(in) {}
        Call call;
        Call callMain;  // the call on the main thread, which needs no thread check
        CallIn callIn;  // the call on the main thread under the caller's frame (callIn_)
        const detail::WeakBlock* identity = nullptr;  // the object's weak block, for bound callbacks
        detail::MethodKey method;
    };

    template <class F>
    struct Lambda final : Impl {
        template <class G>
        explicit Lambda(G&& g) : Impl(&invoke, &invokeMain, &invokeIn), fn(std::forward<G>(g)) {}
        static R invoke(Impl& self, CallArg<A>... args) {
            detail::Borrow keep(&self);  // the state lives on if the callback goes during the call
            return static_cast<Lambda&>(self).fn(args...);
        }
        static R invokeMain(Impl& self, CallArg<A>... args) {
            detail::Borrow keep(&self, detail::onMain);
            detail::BorrowEnd end(keep);
            return static_cast<Lambda&>(self).fn(args...);
        }
        static R invokeIn(Impl& self, const Object*& slot, CallArg<A>... args) {
            slot = &self;
            return static_cast<Lambda&>(self).fn(args...);
        }
        F fn;
    };

    template <class C, class M>
    struct Bound final : Impl {
        Bound(C* obj, M m) : Impl(&invoke, &invokeMain, &invokeIn), target(obj), fn(m) {
            this->identity = static_cast<const detail::WeakBlock*>(target.identity_());
            this->method = detail::MethodKey::of(m);
        }
        // Nothing of the callback is read after the method starts, which may free it.
        static R invoke(Impl& self, CallArg<A>... args) {
            auto& b = static_cast<Bound&>(self);
            if (!detail::onMainThread()) [[unlikely]] {
                Ref<C> held = b.target.lock();  // the main thread may drop its last reference meanwhile
                if (!held) return R();
                return (held.get()->*b.fn)(args...);
            }
            C* obj = b.target.get_();
            if (!obj) return R();
            detail::Borrow keep(obj);
            return (obj->*b.fn)(args...);
        }
        static R invokeMain(Impl& self, CallArg<A>... args) {
            auto& b = static_cast<Bound&>(self);
            C* obj = b.target.getOnMain_();
            if (!obj) return R();
            detail::Borrow keep(obj, detail::onMain);
            detail::BorrowEnd end(keep);
            return (obj->*b.fn)(args...);
        }
        static R invokeIn(Impl& self, const Object*& slot, CallArg<A>... args) {
            auto& b = static_cast<Bound&>(self);
            C* obj = b.target.getOnMain_();
            if (!obj) return R();
            slot = obj;
            return (obj->*b.fn)(args...);
        }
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
