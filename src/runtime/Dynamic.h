#pragma once
// A value of any kind: null, bool, 32-bit int, double, string, enum value or object reference.
#include <cstdint>
#include <type_traits>

#include "runtime/Object.h"
#include "runtime/String.h"

namespace rt {

struct EnumInfo;
class Array;
class Anon;
class Function;

// One constructor of an enumeration: its type and its index there.
struct EnumValue {
    const EnumInfo* type = nullptr;
    int32_t index = 0;
    friend bool operator==(const EnumValue&, const EnumValue&) = default;
};

class Dynamic {
public:
    enum class Kind : uint8_t { Null, Bool, Int, Double, String, Enum, Object };

    Dynamic() noexcept {}
    Dynamic(std::nullptr_t) noexcept {}
    Dynamic(bool b) noexcept : kind_(Kind::Bool) { u_.b = b; }
    Dynamic(int32_t i) noexcept : kind_(Kind::Int) { u_.i = i; }
    Dynamic(uint32_t) = delete;  // say which: an int or a double
    Dynamic(double d) noexcept : kind_(Kind::Double) { u_.d = d; }
    Dynamic(const String& s);
    Dynamic(String&& s) noexcept;
    Dynamic(const char* s) : Dynamic(String(s)) {}
    Dynamic(EnumValue e) noexcept : kind_(Kind::Enum), aux_(e.index) { u_.e = e.type; }
    template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
    Dynamic(const Ref<T>& r) noexcept : Dynamic(static_cast<Object*>(r.get())) {}
    // Takes over the reference, with no count traffic.
    template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
    Dynamic(Ref<T>&& r) noexcept {
        if (T* p = r.leak_()) {
            kind_ = Kind::Object;
            u_.o = p;
        }
    }
    template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
    Dynamic(T* o) noexcept : Dynamic(static_cast<Object*>(o)) {}
    Dynamic(Object* o) noexcept;
    Dynamic(const Dynamic& o) noexcept;
    Dynamic(Dynamic&& o) noexcept : kind_(o.kind_), aux_(o.aux_), u_(o.u_) { o.kind_ = Kind::Null; }
    ~Dynamic() { clear(); }
    Dynamic& operator=(Dynamic o) noexcept {
        std::swap(kind_, o.kind_);
        std::swap(aux_, o.aux_);
        std::swap(u_, o.u_);
        return *this;
    }

    Kind kind() const noexcept { return kind_; }
    bool isNull() const noexcept { return kind_ == Kind::Null; }
    bool isBool() const noexcept { return kind_ == Kind::Bool; }
    bool isInt() const noexcept { return kind_ == Kind::Int; }
    bool isDouble() const noexcept { return kind_ == Kind::Double; }
    bool isNumber() const noexcept { return kind_ == Kind::Int || kind_ == Kind::Double; }
    bool isString() const noexcept { return kind_ == Kind::String; }
    bool isEnum() const noexcept { return kind_ == Kind::Enum; }
    bool isObject() const noexcept { return kind_ == Kind::Object; }

    // Exact reads: the value when it is of that kind, else the fallback.
    bool asBool(bool fallback = false) const noexcept { return kind_ == Kind::Bool ? u_.b : fallback; }
    int32_t asInt(int32_t fallback = 0) const noexcept { return kind_ == Kind::Int ? u_.i : fallback; }
    double asDouble(double fallback = 0) const noexcept;  // ints widen
    String asString() const;                              // null unless a string
    // The bytes of a string value (empty unless a string), with no copy and no count traffic. Valid
    // while this Dynamic lives and keeps its value: short text is held in the Dynamic itself.
    std::string_view stringView() const noexcept { return kind_ == Kind::String ? String::viewOf(u_.s) : std::string_view(); }
    EnumValue asEnum() const noexcept { return kind_ == Kind::Enum ? EnumValue{u_.e, aux_} : EnumValue{}; }
    Object* asObject() const noexcept { return kind_ == Kind::Object ? u_.o : nullptr; }
    template <class T>
    Ref<T> as() const noexcept { return Ref<T>(dynamic_cast<T*>(asObject())); }
    Array* asArray() const noexcept;
    Anon* asAnon() const noexcept;
    Function* asFunction() const noexcept;

    // The runtime's conversions.
    // Numeric conversion: numbers as they are, booleans 1 or 0, strings their leading number (0 when
    // none), anything else 0.
    double toNumber() const noexcept;
    // Integer conversion: doubles truncated (saturating, NaN 0), booleans 1 or 0, strings their leading
    // integer, anything else 0.
    int32_t toInt() const noexcept;
    // Truth: a boolean its value, a number when not 0 (NaN is true), anything else when not null.
    bool toBool() const noexcept;
    // The string form: "null", "true", number text, the string itself, the enum constructor's name,
    // an object's toString().
    String toString() const;

    // Dynamic equality: null equals only null; numbers and booleans by numeric value (NaN equals
    // nothing); strings by content; a string never equals a number; objects and enums by identity.
    friend bool operator==(const Dynamic& a, const Dynamic& b) noexcept;

private:
    void clear() noexcept;

    Kind kind_ = Kind::Null;
    int32_t aux_ = 0;  // the index of an enum value
    union U {
        bool b;
        int32_t i;
        double d;
        Object* o;
        String::Word s;  // a String's word, with its reference
        const EnumInfo* e;
    } u_{};
};

}  // namespace rt
