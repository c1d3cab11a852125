/*
 * Defines the operator set for dynamic values, with most operations inline and the longer ones
 * declared only. Arithmetic and ordering send each dynamic operand through num and compute in
 * double, while bitwise and shift operations send it through toInt and compute in 32 bits.
 * Variants with a double or int32_t parameter skip the conversion for that side. Equality bypasses
 * both conversions and compares the dynamic values directly.
 */
#pragma once
// The operations of the framework's dynamic object type (kite::utils::Object, any rt::Dynamic): member
// access by name, conversions, iteration, and the arithmetic, bitwise and comparison operators with
// their classic dynamic meaning. All are stateless; a null object never throws.
#include <cmath>

#include "kite/utils/_internal/Iterator.h"
#include "runtime/Anon.h"

namespace kite::utils::_Object {

// Has only static members and no data; the object acted on is passed as the first dynamic
// argument, or as the second where the left side is a primitive.
class Object_Impl_ {
public:
    using Dynamic = rt::Dynamic;

    // Creation and identity.
    static Dynamic _new();
    // Both this and toFunction hand the value back unchanged, with no check of its kind.
    static Dynamic valueOf(const Dynamic& o) { return o; }
    static Dynamic toFunction(const Dynamic& o) { return o; }

    // The classic object API.
    static bool hasOwnProperty(const Dynamic& o, const rt::String& name);
    static bool isPrototypeOf(const Dynamic& o, const Dynamic& cls);
    static bool propertyIsEnumerable(const Dynamic& o, const rt::String& name);
    // Null is answered here with a default String, without calling the value's own toString.
    static rt::String toString(const Dynamic& o) { return o.isNull() ? rt::String() : o.toString(); }
    static rt::String toLocaleString(const Dynamic& o) { return toString(o); }
    static rt::Ref<_internal::Iterator> iterator(const Dynamic& o);

    // Conversions.
    static bool toBool(const Dynamic& o) { return o.toBool(); }
    // A number's value; NaN for everything else, booleans and numeric strings included.
    static double toFloat(const Dynamic& o) { return o.isNumber() ? o.asDouble() : NAN; }
    // Doubles truncate and keep the low 32 bits; strings read their leading integer, saturated.
    static int32_t toInt(const Dynamic& o);

    // Member access.
    static Dynamic get_(const Dynamic& o, const rt::String& key);
    // Same lookup as get_, so own fields, children and reflection are tried in the same order.
    static Dynamic fieldRead_(const Dynamic& o, const rt::String& key) { return get_(o, key); }
    static Dynamic set_(const Dynamic& o, const rt::String& key, const Dynamic& value);
    static Dynamic fieldWrite_(const Dynamic& o, const rt::String& key, const Dynamic& value) {
        return set_(o, key, value);
    }
    static Dynamic getArray_(const Dynamic& o, int32_t index);
    static Dynamic setArray_(const Dynamic& o, int32_t index, const Dynamic& value);

    // Arithmetic, in double precision over the numeric conversion (ints by the integer conversion).
    // With a string on either side, add_ joins the two string forms.
    static Dynamic add_(const Dynamic& a, const Dynamic& b);
    static rt::String addString_(const Dynamic& a, const rt::String& b);
    // Unlike add_, the typed forms always add numerically, even when the dynamic side is a string,
    // and return a plain double.
    static double addFloat_(const Dynamic& a, double b) { return num(a) + b; }
    // Every int32_t is exact as a double, so widening loses nothing and the sum cannot overflow as
    // a 32-bit addition would.
    static double addInt_(const Dynamic& a, int32_t b) { return num(a) + double(b); }
    static double sub_(const Dynamic& a, const Dynamic& b) { return num(a) - num(b); }
    static double subFloat_(const Dynamic& a, double b) { return num(a) - b; }
    static double subInt_(const Dynamic& a, int32_t b) { return num(a) - double(b); }
    static double floatSub_(double a, const Dynamic& b) { return a - num(b); }
    static double intSub_(int32_t a, const Dynamic& b) { return double(a) - num(b); }
    static double mul_(const Dynamic& a, const Dynamic& b) { return num(a) * num(b); }
    static double mulFloat_(const Dynamic& a, double b) { return num(a) * b; }
    static double mulInt_(const Dynamic& a, int32_t b) { return num(a) * double(b); }
    // Division is in floating point even for two integers: 7 and 2 give 3.5. Dividing by zero does
    // not trap; it gives an infinity, or NaN for 0 / 0.
    static double div_(const Dynamic& a, const Dynamic& b) { return num(a) / num(b); }
    static double divFloat_(const Dynamic& a, double b) { return num(a) / b; }
    static double divInt_(const Dynamic& a, int32_t b) { return num(a) / double(b); }
    static double floatDiv_(double a, const Dynamic& b) { return a / num(b); }
    static double intDiv_(int32_t a, const Dynamic& b) { return double(a) / num(b); }
    // The result takes the sign of the left operand: -7 and 3 give -1. A zero divisor gives NaN.
    static double mod_(const Dynamic& a, const Dynamic& b) { return std::fmod(num(a), num(b)); }
    static double modFloat_(const Dynamic& a, double b) { return std::fmod(num(a), b); }
    static double modInt_(const Dynamic& a, int32_t b) { return std::fmod(num(a), double(b)); }
    static double floatMod_(double a, const Dynamic& b) { return std::fmod(a, num(b)); }
    static double intMod_(int32_t a, const Dynamic& b) { return std::fmod(double(a), num(b)); }
    // Operands are reduced by toInt, not num, so fractions are dropped first: 6.9 and 3 give 6 &
    // 3, which is 2.
    static int32_t and_(const Dynamic& a, const Dynamic& b) { return toInt(a) & toInt(b); }
    static int32_t andInt_(const Dynamic& a, int32_t b) { return toInt(a) & b; }
    static int32_t or_(const Dynamic& a, const Dynamic& b) { return toInt(a) | toInt(b); }
    static int32_t orInt_(const Dynamic& a, int32_t b) { return toInt(a) | b; }
    static int32_t xor_(const Dynamic& a, const Dynamic& b) { return toInt(a) ^ toInt(b); }
    static int32_t xorInt_(const Dynamic& a, int32_t b) { return toInt(a) ^ b; }
    // All shift variants end in the private helpers, which mask the count, so a count of 32 or
    // more and a negative count are both defined.
    static int32_t shl_(const Dynamic& a, const Dynamic& b) { return shl(toInt(a), toInt(b)); }
    static int32_t shlInt_(const Dynamic& a, int32_t b) { return shl(toInt(a), b); }
    static int32_t intShl_(int32_t a, const Dynamic& b) { return shl(a, toInt(b)); }
    static int32_t shr_(const Dynamic& a, const Dynamic& b) { return shr(toInt(a), toInt(b)); }
    static int32_t shrInt_(const Dynamic& a, int32_t b) { return shr(toInt(a), b); }
    static int32_t intShr_(int32_t a, const Dynamic& b) { return shr(a, toInt(b)); }
    static int32_t ushr_(const Dynamic& a, const Dynamic& b) { return ushr(toInt(a), toInt(b)); }
    static int32_t ushrInt_(const Dynamic& a, int32_t b) { return ushr(toInt(a), b); }
    static int32_t intUshr_(int32_t a, const Dynamic& b) { return ushr(a, toInt(b)); }
    // Both sides are compared as numbers whatever their kinds. If either is NaN, all four
    // orderings are false, so lt_ being false does not imply that gte_ is true.
    static bool lt_(const Dynamic& a, const Dynamic& b) { return num(a) < num(b); }
    static bool ltFloat_(const Dynamic& a, double b) { return num(a) < b; }
    static bool ltInt_(const Dynamic& a, int32_t b) { return num(a) < double(b); }
    static bool floatLt_(double a, const Dynamic& b) { return a < num(b); }
    static bool intLt_(int32_t a, const Dynamic& b) { return double(a) < num(b); }
    static bool lte_(const Dynamic& a, const Dynamic& b) { return num(a) <= num(b); }
    static bool lteFloat_(const Dynamic& a, double b) { return num(a) <= b; }
    static bool lteInt_(const Dynamic& a, int32_t b) { return num(a) <= double(b); }
    static bool floatLte_(double a, const Dynamic& b) { return a <= num(b); }
    static bool intLte_(int32_t a, const Dynamic& b) { return double(a) <= num(b); }
    static bool gt_(const Dynamic& a, const Dynamic& b) { return num(a) > num(b); }
    static bool gtFloat_(const Dynamic& a, double b) { return num(a) > b; }
    static bool gtInt_(const Dynamic& a, int32_t b) { return num(a) > double(b); }
    static bool floatGt_(double a, const Dynamic& b) { return a > num(b); }
    static bool intGt_(int32_t a, const Dynamic& b) { return double(a) > num(b); }
    static bool gte_(const Dynamic& a, const Dynamic& b) { return num(a) >= num(b); }
    static bool gteFloat_(const Dynamic& a, double b) { return num(a) >= b; }
    static bool gteInt_(const Dynamic& a, int32_t b) { return num(a) >= double(b); }
    static bool floatGte_(double a, const Dynamic& b) { return a >= num(b); }
    static bool intGte_(int32_t a, const Dynamic& b) { return double(a) >= num(b); }
    static double negate_(const Dynamic& a) { return -num(a); }
    // The operand is a const reference and is not changed; these four only return a number, and
    // storing the new value is left to the caller. For 5 this gives 6.
    static double preIncrement_(const Dynamic& a) { return num(a) + 1; }
    static double preDecrement_(const Dynamic& a) { return num(a) - 1; }
    // Gives the value from before the step: for 5 it computes 6 and then 5.
    static double postIncrement_(const Dynamic& a) { return (num(a) + 1) - 1; }
    static double postDecrement_(const Dynamic& a) { return (num(a) - 1) + 1; }
    // Flips all 32 bits after the integer conversion: 5 gives -6.
    static int32_t complement_(const Dynamic& a) { return ~toInt(a); }

    // Dynamic equality: no numeric conversion, a string never equals a number.
    static bool eq_(const Dynamic& a, const Dynamic& b) { return a == b; }
    static bool eqDynamic_(const Dynamic& a, const Dynamic& b) { return a == b; }
    // Defined as the negation of the equality test, so neq_ and eq_ always disagree for the same
    // operands.
    static bool neq_(const Dynamic& a, const Dynamic& b) { return !(a == b); }
    static bool neqDynamic_(const Dynamic& a, const Dynamic& b) { return !(a == b); }

    static void registerClass();

private:
    // The single numeric conversion behind arithmetic and ordering. It differs from toFloat, which
    // gives NaN for everything that is not already a number.
    static double num(const Dynamic& a) { return a.toNumber(); }
    // Shift counts use their low 5 bits; the logical shift reads the bits as unsigned.
    static int32_t shl(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) << (b & 31)); }
    // Copies the sign bit in from the left, so -8 shifted by 1 is -4. A count of 33 is masked to
    // 1.
    static int32_t shr(int32_t a, int32_t b) { return a >> (b & 31); }
    // Fills with zeros, so -8 shifted by 1 is 2147483644. The result is cast back to signed, so
    // with a count of 0 a negative input stays negative.
    static int32_t ushr(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) >> (b & 31)); }
};

}  // namespace kite::utils::_Object
