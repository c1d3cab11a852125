#include "kite/utils/_Object/Object_Impl_.h"

#include <algorithm>

#include "kite/utils/_internal/ChildContainer.h"
#include "kite/utils/_internal/Fail.h"
#include "kite/utils/_internal/Statics.h"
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
    rt::Object* obj = o.asObject();
    if (!obj) return false;
    if (auto* anon = dynamic_cast<rt::Anon*>(obj)) return anon->has(name);
    if (auto* cls = dynamic_cast<rt::ClassInfo*>(obj)) return cls->findStatic(name) != nullptr;
    return false;
}

_internal::ChildContainer* containerOf(const Dynamic& o) { return dynamic_cast<_internal::ChildContainer*>(o.asObject()); }

}  // namespace

Dynamic Object_Impl_::_new() { return Dynamic(rt::make<rt::Anon>()); }

bool Object_Impl_::hasOwnProperty(const Dynamic& o, const String& name) { return hasOwn(o, name.view()); }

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

int32_t Object_Impl_::toInt(const Dynamic& o) {
    switch (o.kind()) {
        case Dynamic::Kind::Double: return rt::num::wrapToInt32(o.asDouble());
        case Dynamic::Kind::String: {
            // The leading decimal integer, saturated to 32 bits as the platform's string-to-long does.
            int64_t v = 0;
            if (!rt::num::parseInt(o.asString().view(), v)) return 0;
            return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
        }
        default: return o.toInt();
    }
}

rt::Ref<_internal::Iterator> Object_Impl_::iterator(const Dynamic& o) {
    if (rt::Ref<rt::Array> arr = o.as<rt::Array>()) return rt::make<_internal::ArrayIterator>(arr);
    std::vector<String> names = rt::Reflect::fields(o);
    if (_internal::ChildContainer* c = containerOf(o)) {
        for (int32_t i = 0; i < c->numChildren_(); ++i) {
            String n = c->childName_(i);
            if (!n.isNull() && std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
        }
    }
    std::vector<Dynamic> items(names.begin(), names.end());
    return rt::make<_internal::SnapshotIterator>(std::move(items));
}

Dynamic Object_Impl_::get_(const Dynamic& o, const String& key) {
    if (o.isNull() || key.isNull()) return Dynamic();
    if (hasOwn(o, key.view())) return rt::Reflect::field(o, key.view());
    if (_internal::ChildContainer* c = containerOf(o))
        if (rt::Ref<rt::Object> child = c->childByName_(key)) return Dynamic(child);
    return rt::Reflect::field(o, key.view());
}

Dynamic Object_Impl_::set_(const Dynamic& o, const String& key, const Dynamic& value) {
    if (!o.isNull()) rt::Reflect::setField(o, key, value);
    return value;
}

Dynamic Object_Impl_::getArray_(const Dynamic& o, int32_t index) {
    rt::Array* arr = o.asArray();
    return arr ? arr->get(index) : Dynamic();
}

Dynamic Object_Impl_::setArray_(const Dynamic& o, int32_t index, const Dynamic& value) {
    rt::Array* arr = o.asArray();
    if (!arr || index < 0) return value;
    // index + 1 elements must fit an int32 length.
    if (index == INT32_MAX)
        _internal::throwRangeError("Error #1125: The index 2147483647 is out of range " +
                                   std::to_string(arr->length()) + ".");
    try {
        arr->set(index, value);
    } catch (const std::bad_alloc&) {
        _internal::throwOutOfMemory();
    }
    return value;
}

Dynamic Object_Impl_::add_(const Dynamic& a, const Dynamic& b) {
    if (a.isString() || b.isString()) return Dynamic(a.toString() + b.toString());
    return Dynamic(num(a) + num(b));
}

String Object_Impl_::addString_(const Dynamic& a, const String& b) {
    return a.toString() + (b.isNull() ? String("null") : b);
}

void Object_Impl_::registerClass() {
    rt::ClassBuilder<Object_Impl_> b("kite.utils._Object.Object_Impl_");
    auto add = [&b](std::string_view name, auto fn) { _internal::addStatic(b.info(), name, fn); };
    add("_new", &Object_Impl_::_new);
    add("valueOf", &Object_Impl_::valueOf);
    add("toFunction", &Object_Impl_::toFunction);
    add("hasOwnProperty", &Object_Impl_::hasOwnProperty);
    add("isPrototypeOf", &Object_Impl_::isPrototypeOf);
    add("propertyIsEnumerable", &Object_Impl_::propertyIsEnumerable);
    add("toString", &Object_Impl_::toString);
    add("toLocaleString", &Object_Impl_::toLocaleString);
    add("iterator", &Object_Impl_::iterator);
    add("toBool", &Object_Impl_::toBool);
    add("toFloat", &Object_Impl_::toFloat);
    add("toInt", &Object_Impl_::toInt);
    add("__get", &Object_Impl_::get_);
    add("__fieldRead", &Object_Impl_::fieldRead_);
    add("__set", &Object_Impl_::set_);
    add("__fieldWrite", &Object_Impl_::fieldWrite_);
    add("__getArray", &Object_Impl_::getArray_);
    add("__setArray", &Object_Impl_::setArray_);
    add("__add", &Object_Impl_::add_);
    add("__addString", &Object_Impl_::addString_);
    add("__addFloat", &Object_Impl_::addFloat_);
    add("__addInt", &Object_Impl_::addInt_);
    add("__sub", &Object_Impl_::sub_);
    add("__subFloat", &Object_Impl_::subFloat_);
    add("__subInt", &Object_Impl_::subInt_);
    add("__floatSub", &Object_Impl_::floatSub_);
    add("__intSub", &Object_Impl_::intSub_);
    add("__mul", &Object_Impl_::mul_);
    add("__mulFloat", &Object_Impl_::mulFloat_);
    add("__mulInt", &Object_Impl_::mulInt_);
    add("__div", &Object_Impl_::div_);
    add("__divFloat", &Object_Impl_::divFloat_);
    add("__divInt", &Object_Impl_::divInt_);
    add("__floatDiv", &Object_Impl_::floatDiv_);
    add("__intDiv", &Object_Impl_::intDiv_);
    add("__mod", &Object_Impl_::mod_);
    add("__modFloat", &Object_Impl_::modFloat_);
    add("__modInt", &Object_Impl_::modInt_);
    add("__floatMod", &Object_Impl_::floatMod_);
    add("__intMod", &Object_Impl_::intMod_);
    add("__and", &Object_Impl_::and_);
    add("__andInt", &Object_Impl_::andInt_);
    add("__or", &Object_Impl_::or_);
    add("__orInt", &Object_Impl_::orInt_);
    add("__xor", &Object_Impl_::xor_);
    add("__xorInt", &Object_Impl_::xorInt_);
    add("__shl", &Object_Impl_::shl_);
    add("__shlInt", &Object_Impl_::shlInt_);
    add("__intShl", &Object_Impl_::intShl_);
    add("__shr", &Object_Impl_::shr_);
    add("__shrInt", &Object_Impl_::shrInt_);
    add("__intShr", &Object_Impl_::intShr_);
    add("__ushr", &Object_Impl_::ushr_);
    add("__ushrInt", &Object_Impl_::ushrInt_);
    add("__intUshr", &Object_Impl_::intUshr_);
    add("__lt", &Object_Impl_::lt_);
    add("__ltFloat", &Object_Impl_::ltFloat_);
    add("__ltInt", &Object_Impl_::ltInt_);
    add("__floatLt", &Object_Impl_::floatLt_);
    add("__intLt", &Object_Impl_::intLt_);
    add("__lte", &Object_Impl_::lte_);
    add("__lteFloat", &Object_Impl_::lteFloat_);
    add("__lteInt", &Object_Impl_::lteInt_);
    add("__floatLte", &Object_Impl_::floatLte_);
    add("__intLte", &Object_Impl_::intLte_);
    add("__gt", &Object_Impl_::gt_);
    add("__gtFloat", &Object_Impl_::gtFloat_);
    add("__gtInt", &Object_Impl_::gtInt_);
    add("__floatGt", &Object_Impl_::floatGt_);
    add("__intGt", &Object_Impl_::intGt_);
    add("__gte", &Object_Impl_::gte_);
    add("__gteFloat", &Object_Impl_::gteFloat_);
    add("__gteInt", &Object_Impl_::gteInt_);
    add("__floatGte", &Object_Impl_::floatGte_);
    add("__intGte", &Object_Impl_::intGte_);
    add("__negate", &Object_Impl_::negate_);
    add("__preIncrement", &Object_Impl_::preIncrement_);
    add("__preDecrement", &Object_Impl_::preDecrement_);
    add("__postIncrement", &Object_Impl_::postIncrement_);
    add("__postDecrement", &Object_Impl_::postDecrement_);
    add("__complement", &Object_Impl_::complement_);
    add("__eq", &Object_Impl_::eq_);
    add("__eqDynamic", &Object_Impl_::eqDynamic_);
    add("__neq", &Object_Impl_::neq_);
    add("__neqDynamic", &Object_Impl_::neqDynamic_);
}

}  // namespace kite::utils::_Object
