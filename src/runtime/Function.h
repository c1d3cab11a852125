#pragma once
// A function value: callable with dynamic arguments. A bound method keeps its object weakly and
// compares equal to the same method bound again on the same object.
#include <functional>
#include <span>

#include "runtime/Callback.h"
#include "runtime/Dynamic.h"

namespace rt {

using Args = std::span<const Dynamic>;

// Argument i, or null when the call passed fewer.
inline Dynamic arg(Args a, size_t i) { return i < a.size() ? a[i] : Dynamic(); }

class Function : public Object {
public:
    using Body = std::function<Dynamic(Args)>;

    explicit Function(Body body) : body_(std::move(body)) {}
    // A bound method: `identity` names the object (weakly held by the body) and `method` the method.
    Function(Body body, const void* identity, const void* method)
        : body_(std::move(body)), identity_(identity), method_(method) {}

    // Calls the function; throws "Null Function Pointer" when it has no body.
    Dynamic call(Args args) const;
    Dynamic call(std::initializer_list<Dynamic> args) const { return call(Args(args.begin(), args.size())); }

    // The same function value, or the same method bound to the same object.
    bool same(const Function& o) const noexcept {
        return this == &o || (identity_ && identity_ == o.identity_ && method_ == o.method_);
    }
    String toString() const override { return String("<function>"); }

private:
    Body body_;
    const void* identity_ = nullptr;
    const void* method_ = nullptr;
};

// Function values match as listeners when equal or bound to the same method of the same object.
bool sameFunction(const Dynamic& a, const Dynamic& b) noexcept;

}  // namespace rt
