#pragma once
// A field that says where an object's pixel or element bytes are, or how many of them there are: an
// image's buffer and window, an image buffer's data, size and format, a view's buffer and range, a byte
// buffer's storage block. Reading one costs what reading the plain value costs; every assignment raises
// one process-wide count, the layout epoch (as does a storage block that grows, and an image that dies).
// A caller that resolved an address through such fields, like a bitmap's pixel pointer, keeps the epoch
// it saw and knows with one comparison whether the address still holds, whoever wrote what since, in C++
// or by name. Constructing a field raises nothing: a new object is in nobody's cache.
#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace plat::utils {

class LayoutEpoch {
public:
    static std::uint64_t get() noexcept { return value_.load(std::memory_order_relaxed); }
    // Relaxed is enough: an object written on a worker reaches the main thread through a queue, which
    // orders the raise before whatever the main thread reads next.
    static void raise() noexcept { value_.fetch_add(1, std::memory_order_relaxed); }

private:
    // Unlike other statics this one has no reset: a cache must never see a value it saw before again.
    static inline std::atomic<std::uint64_t> value_{0};
};

template <class T>
class LayoutField {
public:
    LayoutField() = default;
    LayoutField(T v) : v_(std::move(v)) {}  // NOLINT: a plain initialiser, as the bare field took
    LayoutField(const LayoutField&) = default;

    LayoutField& operator=(const LayoutField& other) { return *this = other.v_; }
    LayoutField& operator=(T v) {
        v_ = std::move(v);
        LayoutEpoch::raise();
        return *this;
    }

    operator const T&() const noexcept { return v_; }  // NOLINT: reads as the value
    const T& value() const noexcept { return v_; }
    // A reference or typed array reaches its target as the bare field did.
    decltype(auto) operator->() const noexcept
        requires requires(const T& t) { t.operator->(); }
    {
        return v_.operator->();
    }
    decltype(auto) operator*() const noexcept
        requires requires(const T& t) { *t; }
    {
        return *v_;
    }
    auto get() const noexcept
        requires requires(const T& t) { t.get(); }
    {
        return v_.get();
    }
    explicit operator bool() const noexcept
        requires std::is_class_v<T>
    {
        return static_cast<bool>(v_);
    }

private:
    T v_{};
};

// A layout field by name, for ClassBuilder::property: read as its value, written through the field.
//   .property("width", &LayoutMember<&Image::width>::get, &LayoutMember<&Image::width>::set, rt::listed)
template <auto Member>
struct LayoutMember;
template <class C, class T, LayoutField<T> C::*Member>
struct LayoutMember<Member> {
    static T get(const C& o) { return (o.*Member).value(); }
    static void set(C& o, T v) { o.*Member = std::move(v); }
};

}  // namespace plat::utils
