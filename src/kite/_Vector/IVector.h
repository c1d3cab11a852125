/*
 * Declares the operations through which code can use a vector knowing its element type but not its
 * element class, and an iterator built on them. Vectors are passed and returned as references to
 * this interface, so concat accepts another element class with the same Elem. The iterator keeps
 * only a position and asks the vector for its length and elements.
 */
#pragma once
// The interface of the five typed-vector element classes, generic in the element type.
#include <cstdint>
#include <optional>

#include "runtime/Callback.h"
#include "runtime/String.h"

namespace kite::_Vector {

template <class T>
class VectorIterator;

template <class T>
class IVector : public rt::Object {
public:
    using Elem = T;
    using Compare = rt::Callback<int32_t(T, T)>;
    using Predicate = rt::Callback<bool(T)>;

    // While this is set, the element classes ignore writes past the end, and push, unshift, pop,
    // shift and set_length change nothing.
    bool fixed = false;
    int32_t tempIndex_ = 0;  // scratch position of the facade's every, some and splice

    virtual int32_t get_length() const = 0;
    virtual int32_t set_length(int32_t value) = 0;
    virtual rt::Ref<IVector> concat(const rt::Ref<IVector>& other = nullptr) const = 0;
    virtual rt::Ref<IVector> copy() const = 0;
    virtual rt::Ref<IVector> filter(const Predicate& callback) = 0;
    virtual T get(int32_t index) const = 0;
    virtual int32_t indexOf(const T& value, int32_t fromIndex = 0) const = 0;
    virtual void insertAt(int32_t index, const T& value) = 0;
    virtual rt::Ref<VectorIterator<T>> iterator() = 0;
    virtual rt::String join(const rt::String& sep = rt::String(",")) const = 0;
    virtual int32_t lastIndexOf(const T& value, std::optional<int32_t> fromIndex = std::nullopt) const = 0;
    // Gives nullopt for an empty or fixed vector, which keeps that case apart from a stored
    // default value.
    virtual std::optional<T> pop() = 0;
    virtual int32_t push(const T& value) = 0;
    virtual T removeAt(int32_t index) = 0;
    virtual rt::Ref<IVector> reverse() = 0;
    virtual T set(int32_t index, const T& value) = 0;
    virtual std::optional<T> shift() = 0;
    virtual rt::Ref<IVector> slice(int32_t start = 0, int32_t end = 16777215) const = 0;
    virtual void sort(const Compare& compare) = 0;
    virtual rt::Ref<IVector> splice(int32_t start, int32_t deleteCount) = 0;
    virtual void unshift(const T& value) = 0;
};

// Yields a vector's elements by position, reading the live vector at each step.
template <class T>
class VectorIterator final : public rt::Object {
public:
    explicit VectorIterator(rt::Ref<IVector<T>> vector) : vector_(std::move(vector)) {}
    bool hasNext() const { return pos_ < vector_->get_length(); }
    // Advances without testing the end, so call hasNext first: past the end, TypedVector's get
    // yields the default value.
    T next() { return vector_->get(pos_++); }

private:
    rt::Ref<IVector<T>> vector_;
    int32_t pos_ = 0;
};

}  // namespace kite::_Vector
