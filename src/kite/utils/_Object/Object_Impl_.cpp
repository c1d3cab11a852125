/*
 * Carries out the larger dynamic-object operations: own-field tests, integer conversion,
 * iteration, member and array access, and addition with strings. Reads by name go through hasOwn
 * first, then a display container's children, then general reflection, while writes go straight to
 * reflection. Iteration yields an array's elements, or for other values the names that such reads
 * can reach. The operations keep no state between calls, and registerClass binds each one to its
 * reflected name.
 */
#include "kite/utils/_Object/Object_Impl_.h"

#include <algorithm>

#include "kite/utils/_internal/ChildContainer.h"
#include "kite/utils/_internal/Fail.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Array.h"
#include "runtime/Number.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"
#include "runtime/Type.h"

namespace kite::utils::_Object {

using rt::Dynamic;
using rt::String;

namespace {

// Own fields: an anonymous object's fields, a class's statics; class instances have none.
bool hasOwn(const Dynamic& o, std::string_view name) {
    // A value that holds no object has no own fields, so the casts below run only on a real
    // object.
    rt::Object* obj = o.asObject();
    if (!obj) return false;
    if (auto* anon = dynamic_cast<rt::Anon*>(obj)) return anon->has(name);
    if (auto* cls = dynamic_cast<rt::ClassInfo*>(obj)) return cls->findStatic(name) != nullptr;
    return false;
}

// Null when the value is not a display container, including when it holds no object; callers test
// the result before use.
_internal::ChildContainer* containerOf(const Dynamic& o) { return dynamic_cast<_internal::ChildContainer*>(o.asObject()); }

}  // namespace

Dynamic Object_Impl_::_new() { return Dynamic(rt::make<rt::Anon>()); }

bool Object_Impl_::hasOwnProperty(const Dynamic& o, const String& name) { return hasOwn(o, name.view()); }

// The instance comes first and the class second. The result is false when the second argument is
// not a class or when no class is known for the first.
bool Object_Impl_::isPrototypeOf(const Dynamic& o, const Dynamic& cls) {
    auto* given = dynamic_cast<rt::ClassInfo*>(cls.asObject());
    const rt::ClassInfo* own = rt::Type::getClass(o);
    return given && own && own->isSubclassOf(given);
}

bool Object_Impl_::propertyIsEnumerable(const Dynamic& o, const String& name) {
    // True only for an own field whose value is iterable, and no class of the system is.
    (void)hasOwn(o, name.view());
    return false;
}

// Doubles and strings treat large values differently: the double 3000000000 wraps to -1294967296,
// while the string "3000000000" saturates to 2147483647. The bitwise and shift operators convert
// their dynamic operands here, so they inherit both rules.
int32_t Object_Impl_::toInt(const Dynamic& o) {
    switch (o.kind()) {
        case Dynamic::Kind::Double: return rt::num::wrapToInt32(o.asDouble());
        case Dynamic::Kind::String: {
            // The leading decimal integer, saturated to 32 bits as the platform's string-to-long does.
            int64_t v = 0;
            // A string from which no integer can be parsed counts as 0, not as an error.
            if (!rt::num::parseInt(o.stringView(), v)) return 0;
            return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
        }
        default: return o.toInt();
    }
}

// Arrays are walked by element; everything else is walked by name, so the items are strings to be
// passed to get_, not the field values.
rt::Ref<_internal::Iterator> Object_Impl_::iterator(const Dynamic& o) {
    if (rt::Ref<rt::Array> arr = o.as<rt::Array>()) return rt::make<_internal::ArrayIterator>(arr);
    std::vector<String> names = rt::Reflect::fields(o);
    if (_internal::ChildContainer* c = containerOf(o)) {
        // Children are added after the fields. Unnamed children are skipped, and a name already
        // listed is not repeated: two children called "a" give one "a", which matches get_, where
        // a name leads to a single child.
        for (int32_t i = 0; i < c->numChildren_(); ++i) {
            String n = c->childName_(i);
            if (!n.isNull() && std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
        }
    }
    // The names are fixed at this point, so fields or children added during the walk do not appear
    // in it.
    std::vector<Dynamic> items(names.begin(), names.end());
    return rt::make<_internal::SnapshotIterator>(std::move(items));
}

// The order of the three steps decides which value wins when a name has several meanings. A null
// object or a null key reads as null.
Dynamic Object_Impl_::get_(const Dynamic& o, const String& key) {
    if (o.isNull() || key.isNull()) return Dynamic();
    // Own fields exist only on anonymous objects and classes, so for a class instance this step is
    // passed over.
    if (hasOwn(o, key.view())) return rt::Reflect::field(o, key.view());
    // Runs before the general reflection read, so a child's name takes precedence over a member of
    // the container with the same name.
    if (_internal::ChildContainer* c = containerOf(o))
        if (rt::Ref<rt::Object> child = c->childByName_(key)) return Dynamic(child);
    return rt::Reflect::field(o, key.view());
}

// Returns the value whether or not anything was stored, so an assignment can be used as an
// expression. Children are not consulted here: writing to a child's name goes to reflection and
// does not replace the child.
Dynamic Object_Impl_::set_(const Dynamic& o, const String& key, const Dynamic& value) {
    if (!o.isNull()) rt::Reflect::setField(o, key, value);
    return value;
}

// Anything that is not an array reads as null; the index itself is passed on to the array
// unchecked.
Dynamic Object_Impl_::getArray_(const Dynamic& o, int32_t index) {
    rt::Array* arr = o.asArray();
    return arr ? arr->get(index) : Dynamic();
}

// Writing to something that is not an array, or to a negative index, is dropped silently and still
// returns the value. Only the largest index and a failed allocation raise an error.
Dynamic Object_Impl_::setArray_(const Dynamic& o, int32_t index, const Dynamic& value) {
    rt::Array* arr = o.asArray();
    if (!arr || index < 0) return value;
    // index + 1 elements must fit an int32 length.
    if (index == INT32_MAX)
        _internal::throwRangeError("Error #1125: The index 2147483647 is out of range " +
                                   std::to_string(arr->length()) + ".");
    // A large index can ask for more memory than there is. The C++ exception is turned into the
    // framework's own out-of-memory error here, so std::bad_alloc from the write does not reach
    // the caller.
    try {
        arr->set(index, value);
    } catch (const std::bad_alloc&) {
        _internal::throwOutOfMemory();
    }
    return value;
}

// One string operand is enough to switch from adding to joining: "a" and 1 give "a1", while 1 and
// 2 give the number 3. Otherwise both sides are converted by num, so the sum is a double even for
// two integers.
Dynamic Object_Impl_::add_(const Dynamic& a, const Dynamic& b) {
    if (a.isString() || b.isString()) return Dynamic(a.toString() + b.toString());
    return Dynamic(num(a) + num(b));
}

// Joins whatever the kind of the left side. A null right side is written out as the text "null".
String Object_Impl_::addString_(const Dynamic& a, const String& b) {
    return a.toString() + (b.isNull() ? String("null") : b);
}

// Each reflected name is paired by hand with its method. Many of these methods share a signature,
// so a wrong pairing would still compile; check both halves of the line when adding one. Operators
// have two leading underscores in the reflected name and one trailing underscore in C++.
void Object_Impl_::registerClass() {
    rt::ClassBuilder<Object_Impl_> b("kite.utils._Object.Object_Impl_");
    b.staticMethod("_new", &Object_Impl_::_new);
    b.staticMethod("valueOf", &Object_Impl_::valueOf);
    b.staticMethod("toFunction", &Object_Impl_::toFunction);
    b.staticMethod("hasOwnProperty", &Object_Impl_::hasOwnProperty);
    b.staticMethod("isPrototypeOf", &Object_Impl_::isPrototypeOf);
    b.staticMethod("propertyIsEnumerable", &Object_Impl_::propertyIsEnumerable);
    b.staticMethod("toString", &Object_Impl_::toString);
    b.staticMethod("toLocaleString", &Object_Impl_::toLocaleString);
    b.staticMethod("iterator", &Object_Impl_::iterator);
    b.staticMethod("toBool", &Object_Impl_::toBool);
    b.staticMethod("toFloat", &Object_Impl_::toFloat);
    b.staticMethod("toInt", &Object_Impl_::toInt);
    b.staticMethod("__get", &Object_Impl_::get_);
    b.staticMethod("__fieldRead", &Object_Impl_::fieldRead_);
    b.staticMethod("__set", &Object_Impl_::set_);
    b.staticMethod("__fieldWrite", &Object_Impl_::fieldWrite_);
    b.staticMethod("__getArray", &Object_Impl_::getArray_);
    b.staticMethod("__setArray", &Object_Impl_::setArray_);
    b.staticMethod("__add", &Object_Impl_::add_);
    b.staticMethod("__addString", &Object_Impl_::addString_);
    b.staticMethod("__addFloat", &Object_Impl_::addFloat_);
    b.staticMethod("__addInt", &Object_Impl_::addInt_);
    b.staticMethod("__sub", &Object_Impl_::sub_);
    b.staticMethod("__subFloat", &Object_Impl_::subFloat_);
    b.staticMethod("__subInt", &Object_Impl_::subInt_);
    // A name that starts with the primitive type takes the primitive on the left. Only operations
    // where the order matters have this form; addition and multiplication do not.
    b.staticMethod("__floatSub", &Object_Impl_::floatSub_);
    b.staticMethod("__intSub", &Object_Impl_::intSub_);
    b.staticMethod("__mul", &Object_Impl_::mul_);
    b.staticMethod("__mulFloat", &Object_Impl_::mulFloat_);
    b.staticMethod("__mulInt", &Object_Impl_::mulInt_);
    b.staticMethod("__div", &Object_Impl_::div_);
    b.staticMethod("__divFloat", &Object_Impl_::divFloat_);
    b.staticMethod("__divInt", &Object_Impl_::divInt_);
    b.staticMethod("__floatDiv", &Object_Impl_::floatDiv_);
    b.staticMethod("__intDiv", &Object_Impl_::intDiv_);
    b.staticMethod("__mod", &Object_Impl_::mod_);
    b.staticMethod("__modFloat", &Object_Impl_::modFloat_);
    b.staticMethod("__modInt", &Object_Impl_::modInt_);
    b.staticMethod("__floatMod", &Object_Impl_::floatMod_);
    b.staticMethod("__intMod", &Object_Impl_::intMod_);
    b.staticMethod("__and", &Object_Impl_::and_);
    b.staticMethod("__andInt", &Object_Impl_::andInt_);
    b.staticMethod("__or", &Object_Impl_::or_);
    b.staticMethod("__orInt", &Object_Impl_::orInt_);
    b.staticMethod("__xor", &Object_Impl_::xor_);
    b.staticMethod("__xorInt", &Object_Impl_::xorInt_);
    b.staticMethod("__shl", &Object_Impl_::shl_);
    b.staticMethod("__shlInt", &Object_Impl_::shlInt_);
    b.staticMethod("__intShl", &Object_Impl_::intShl_);
    b.staticMethod("__shr", &Object_Impl_::shr_);
    b.staticMethod("__shrInt", &Object_Impl_::shrInt_);
    b.staticMethod("__intShr", &Object_Impl_::intShr_);
    b.staticMethod("__ushr", &Object_Impl_::ushr_);
    b.staticMethod("__ushrInt", &Object_Impl_::ushrInt_);
    b.staticMethod("__intUshr", &Object_Impl_::intUshr_);
    b.staticMethod("__lt", &Object_Impl_::lt_);
    b.staticMethod("__ltFloat", &Object_Impl_::ltFloat_);
    b.staticMethod("__ltInt", &Object_Impl_::ltInt_);
    b.staticMethod("__floatLt", &Object_Impl_::floatLt_);
    b.staticMethod("__intLt", &Object_Impl_::intLt_);
    b.staticMethod("__lte", &Object_Impl_::lte_);
    b.staticMethod("__lteFloat", &Object_Impl_::lteFloat_);
    b.staticMethod("__lteInt", &Object_Impl_::lteInt_);
    b.staticMethod("__floatLte", &Object_Impl_::floatLte_);
    b.staticMethod("__intLte", &Object_Impl_::intLte_);
    b.staticMethod("__gt", &Object_Impl_::gt_);
    b.staticMethod("__gtFloat", &Object_Impl_::gtFloat_);
    b.staticMethod("__gtInt", &Object_Impl_::gtInt_);
    b.staticMethod("__floatGt", &Object_Impl_::floatGt_);
    b.staticMethod("__intGt", &Object_Impl_::intGt_);
    b.staticMethod("__gte", &Object_Impl_::gte_);
    b.staticMethod("__gteFloat", &Object_Impl_::gteFloat_);
    b.staticMethod("__gteInt", &Object_Impl_::gteInt_);
    b.staticMethod("__floatGte", &Object_Impl_::floatGte_);
    b.staticMethod("__intGte", &Object_Impl_::intGte_);
    b.staticMethod("__negate", &Object_Impl_::negate_);
    b.staticMethod("__preIncrement", &Object_Impl_::preIncrement_);
    b.staticMethod("__preDecrement", &Object_Impl_::preDecrement_);
    b.staticMethod("__postIncrement", &Object_Impl_::postIncrement_);
    b.staticMethod("__postDecrement", &Object_Impl_::postDecrement_);
    b.staticMethod("__complement", &Object_Impl_::complement_);
    b.staticMethod("__eq", &Object_Impl_::eq_);
    b.staticMethod("__eqDynamic", &Object_Impl_::eqDynamic_);
    b.staticMethod("__neq", &Object_Impl_::neq_);
    b.staticMethod("__neqDynamic", &Object_Impl_::neqDynamic_);
}

}  // namespace kite::utils::_Object
