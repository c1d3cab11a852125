#pragma once

#include <utility>

namespace plat::_internal::backend::native {

// Sole owner of one library handle: a pointer to an opaque struct, or an integer name such as an OpenAL
// buffer id. `T{}` is the empty value; `Release` is a stateless functor that frees a non-empty value. Move-only,
// so a handle is freed exactly once, by whoever holds it last.
template <typename T, typename Release>
class Handle {
public:
    Handle() noexcept = default;
    explicit Handle(T value) noexcept : value_(value) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept : value_(std::exchange(other.value_, T{})) {}
    Handle& operator=(Handle&& other) noexcept {
        reset(std::exchange(other.value_, T{}));
        return *this;
    }
    ~Handle() { reset(); }

    T get() const noexcept { return value_; }
    explicit operator bool() const noexcept { return value_ != T{}; }

    // Takes `value` and frees the previous one, if any.
    void reset(T value = T{}) noexcept {
        T old = std::exchange(value_, value);
        if (old != T{}) Release{}(old);
    }

private:
    T value_{};
};

}  // namespace plat::_internal::backend::native
