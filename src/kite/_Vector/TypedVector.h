#pragma once
// The body shared by the five typed-vector element classes. `Self` is the element class, `Traits` gives
// its element type, storage, default value, equality and text. The hot operations (get, set, push,
// get_length) are inline here and `final`, so calls on an element class need no virtual dispatch; the
// rest lives in TypedVectorImpl.h and is instantiated once per class in its own .cpp file.
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "kite/_Vector/IVector.h"
#include "kite/_Vector/NativeArray.h"

namespace kite::_Vector {

namespace detail {
[[noreturn]] void indexOutOfRange(int64_t index, int64_t length);
[[noreturn]] void outOfMemory();
// The number of joins running on this thread; a join that starts at five or more gives "...".
int32_t& joinDepth();
}  // namespace detail

template <class Self, class Traits>
class TypedVector : public IVector<typename Traits::Elem> {
public:
    using T = typename Traits::Elem;
    using S = typename Traits::Store;
    using A = typename Traits::Array;
    using Base = IVector<T>;
    using Traits_ = Traits;
    using typename Base::Compare;
    using typename Base::Predicate;

    // The element array; may be the caller's own array, shared with it.
    rt::Ref<A> array_;

    int32_t get_length() const final { return static_cast<int32_t>(array_->items.size()); }
    T get(int32_t index) const final {
        const auto& v = array_->items;
        return static_cast<uint32_t>(index) < v.size() ? Traits::load(v[static_cast<uint32_t>(index)]) : Traits::def();
    }
    T set(int32_t index, const T& value) final {
        auto& v = array_->items;
        if (static_cast<uint32_t>(index) < v.size()) {
            v[static_cast<uint32_t>(index)] = Traits::store(value);
            return value;
        }
        return setPast(index, value);
    }
    int32_t push(const T& value) final {
        auto& v = array_->items;
        if (this->fixed) return static_cast<int32_t>(v.size());
        if (v.size() >= static_cast<size_t>(INT32_MAX)) detail::indexOutOfRange(int64_t(v.size()) + 1, int64_t(v.size()));
        try {
            v.push_back(Traits::store(value));
        } catch (const std::bad_alloc&) {
            detail::outOfMemory();
        }
        return static_cast<int32_t>(v.size());
    }

    int32_t set_length(int32_t value) override;
    rt::Ref<Base> concat(const rt::Ref<Base>& other = nullptr) const override;
    rt::Ref<Base> copy() const override;
    rt::Ref<Base> filter(const Predicate& callback) override;
    int32_t indexOf(const T& value, int32_t fromIndex = 0) const override;
    void insertAt(int32_t index, const T& value) override;
    rt::Ref<VectorIterator<T>> iterator() override;
    rt::String join(const rt::String& sep = rt::String(",")) const override;
    int32_t lastIndexOf(const T& value, std::optional<int32_t> fromIndex = std::nullopt) const override;
    std::optional<T> pop() override;
    T removeAt(int32_t index) override;
    rt::Ref<Base> reverse() override;
    std::optional<T> shift() override;
    rt::Ref<Base> slice(int32_t start = 0, int32_t end = 16777215) const override;
    void sort(const Compare& compare) override;
    rt::Ref<Base> splice(int32_t start, int32_t deleteCount) override;
    void unshift(const T& value) override;
    rt::String toString() const override;
    // The element array itself.
    rt::Ref<A> toJSON() const { return array_; }

protected:
    // Adopts `array` (or copies it when `copyItems`), then sizes it to `length` when that is above 0.
    TypedVector(int32_t length, bool fixed, rt::Ref<A> array, bool copyItems);

private:
    // Scalars travel by value, so the fast path of set never has to give the value an address.
    using PastArg = std::conditional_t<std::is_scalar_v<T>, T, const T&>;
    T setPast(int32_t index, PastArg value);
    static rt::Ref<Self> make_(std::vector<S> items, bool fixed);
};

}  // namespace kite::_Vector
