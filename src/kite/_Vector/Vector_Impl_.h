#pragma once
// The vector facade: construction by element type, conversions, and the facade's own every, some and
// an inserting splice. A facade value is the element-class object itself, so forwarding costs nothing.
#include <type_traits>

#include "kite/Vector.h"

namespace kite::_Vector {

namespace detail {
[[noreturn]] void cannotConvert(const rt::Object& from, std::string_view to);
}

struct Vector_Impl_ {
    // A new vector of element type T: bool, int and function vectors adopt the caller's array, float
    // and object vectors copy it.
    template <class T>
    static Vector<T> create(int32_t length = 0, bool fixed = false,
                            rt::Ref<typename VectorClass<T>::type::A> array = nullptr) {
        using V = typename VectorClass<T>::type;
        if constexpr (std::is_same_v<V, FloatVector> || std::is_same_v<V, ObjectVector>)
            return rt::make<V>(length, fixed, std::move(array), true);
        else
            return rt::make<V>(length, fixed, std::move(array));
    }
    static rt::Ref<BoolVector> toBoolVector(int32_t length, bool fixed, rt::Ref<NativeArray<bool>> array) {
        return rt::make<BoolVector>(length, fixed, std::move(array));
    }
    static rt::Ref<IntVector> toIntVector(int32_t length, bool fixed, rt::Ref<NativeArray<int32_t>> array) {
        return rt::make<IntVector>(length, fixed, std::move(array));
    }
    static rt::Ref<FloatVector> toFloatVector(int32_t length, bool fixed, rt::Ref<NativeArray<double>> array) {
        return rt::make<FloatVector>(length, fixed, std::move(array), true);
    }
    static rt::Ref<FunctionVector> toFunctionVector(int32_t length, bool fixed, rt::Ref<rt::Array> array) {
        return rt::make<FunctionVector>(length, fixed, std::move(array));
    }
    static rt::Ref<ObjectVector> toObjectVector(int32_t length, bool fixed, rt::Ref<rt::Array> array) {
        return rt::make<ObjectVector>(length, fixed, std::move(array), true);
    }
    static rt::Ref<ObjectVector> toNullVector(int32_t length, bool fixed, rt::Ref<rt::Array> array) {
        return toObjectVector(length, fixed, std::move(array));
    }
    template <class V>
    static rt::Ref<V> fromVector(rt::Ref<V> v) { return v; }

    // The same object as a vector of element type U; a TypeError when its element class is not U's.
    template <class U, class V>
    static Vector<U> convert(const rt::Ref<V>& v) {
        using To = typename VectorClass<U>::type;
        if (!v) return nullptr;
        rt::Ref<To> out = rt::cast<To>(v);
        if (!out) detail::cannotConvert(*v, To::className);
        return out;
    }

    template <class V>
    static bool get_fixed(const rt::Ref<V>& v) { return v->fixed; }
    template <class V>
    static bool set_fixed(const rt::Ref<V>& v, bool value) { return v->fixed = value; }
    template <class V>
    static int32_t get_length(const rt::Ref<V>& v) { return v->get_length(); }
    template <class V>
    static int32_t set_length(const rt::Ref<V>& v, int32_t value) { return v->set_length(value); }

    // Plain forwarding operations.
    template <class V>
    static typename V::T get(const rt::Ref<V>& v, int32_t index) { return v->get(index); }
    template <class V>
    static typename V::T set(const rt::Ref<V>& v, int32_t index, const typename V::T& value) { return v->set(index, value); }
    template <class V>
    static int32_t indexOf(const rt::Ref<V>& v, const typename V::T& value, int32_t fromIndex = 0) {
        return v->indexOf(value, fromIndex);
    }
    template <class V>
    static int32_t lastIndexOf(const rt::Ref<V>& v, const typename V::T& value,
                               std::optional<int32_t> fromIndex = std::nullopt) {
        return v->lastIndexOf(value, fromIndex);
    }
    template <class V>
    static void insertAt(const rt::Ref<V>& v, int32_t index, const typename V::T& value) { v->insertAt(index, value); }
    template <class V>
    static auto iterator(const rt::Ref<V>& v) { return v->iterator(); }
    template <class V>
    static rt::String join(const rt::Ref<V>& v, const rt::String& sep = rt::String(",")) { return v->join(sep); }
    template <class V>
    static auto pop(const rt::Ref<V>& v) { return v->pop(); }
    template <class V>
    static int32_t push(const rt::Ref<V>& v, const typename V::T& value) { return v->push(value); }
    template <class V>
    static typename V::T removeAt(const rt::Ref<V>& v, int32_t index) { return v->removeAt(index); }
    template <class V>
    static rt::Ref<V> reverse(const rt::Ref<V>& v) { return same<V>(v->reverse()); }
    template <class V>
    static auto shift(const rt::Ref<V>& v) { return v->shift(); }
    template <class V>
    static void sort(const rt::Ref<V>& v, const std::type_identity_t<typename V::Compare>& compare) { v->sort(compare); }
    template <class V>
    static void unshift(const rt::Ref<V>& v, const typename V::T& value) { v->unshift(value); }

    // Forwarding operations whose result is a new vector of the same class.
    template <class V>
    static rt::Ref<V> concat(const rt::Ref<V>& v, const rt::Ref<V>& other = nullptr) {
        return same<V>(v->concat(other));
    }
    template <class V>
    static rt::Ref<V> copy(const rt::Ref<V>& v) { return same<V>(v->copy()); }
    template <class V>
    static rt::Ref<V> filter(const rt::Ref<V>& v, const std::type_identity_t<typename V::Predicate>& callback) {
        return same<V>(v->filter(callback));
    }
    template <class V>
    static rt::Ref<V> slice(const rt::Ref<V>& v, int32_t start = 0, int32_t end = 16777215) {
        return same<V>(v->slice(start, end));
    }
    // Without items it only removes. A negative start counts from the end, once, before the items go in.
    template <class V>
    static rt::Ref<V> splice(const rt::Ref<V>& v, int32_t start, int32_t deleteCount,
                             const std::vector<typename V::T>& items = {}) {
        if (start < 0) start = std::max(start + v->get_length(), 0);
        v->tempIndex_ = start;
        for (const auto& item : items) {
            v->insertAt(v->tempIndex_, item);
            ++v->tempIndex_;
        }
        return same<V>(v->splice(v->tempIndex_, deleteCount));
    }

    template <class V>
    using Visitor = rt::Callback<bool(typename V::T, int32_t, rt::Ref<V>)>;

    // True unless the callback returns false for an element; stops there. The receiver is accepted for
    // the classic signature; a callback carries its own object.
    template <class V>
    static bool every(const rt::Ref<V>& v, const std::type_identity_t<Visitor<V>>& callback, const rt::Dynamic& receiver = {}) {
        (void)receiver;
        int32_t n = v->get_length();
        for (int32_t i = 0; i < n; ++i) {
            v->tempIndex_ = i;
            if (!callback(v->get(i), i, v)) return false;
        }
        return true;
    }
    // True when the callback returns true for an element; stops there.
    template <class V>
    static bool some(const rt::Ref<V>& v, const std::type_identity_t<Visitor<V>>& callback, const rt::Dynamic& receiver = {}) {
        (void)receiver;
        int32_t n = v->get_length();
        for (v->tempIndex_ = 0; v->tempIndex_ < n; ++v->tempIndex_)
            if (callback(v->get(v->tempIndex_), v->tempIndex_, v)) return true;
        return false;
    }

    // The vector's text; null for a null vector.
    template <class V>
    static rt::String toString(const rt::Ref<V>& v) { return v ? v->toString() : rt::String(); }

    static void registerClass();

private:
    template <class V, class B>
    static rt::Ref<V> same(const rt::Ref<B>& b) { return rt::Ref<V>(static_cast<V*>(b.get())); }
};

}  // namespace kite::_Vector
