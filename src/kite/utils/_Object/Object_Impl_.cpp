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
    add("get_", &Object_Impl_::get_);
    add("fieldRead_", &Object_Impl_::fieldRead_);
    add("set_", &Object_Impl_::set_);
    add("fieldWrite_", &Object_Impl_::fieldWrite_);
    add("getArray_", &Object_Impl_::getArray_);
    add("setArray_", &Object_Impl_::setArray_);
    add("add_", &Object_Impl_::add_);
    add("addString_", &Object_Impl_::addString_);
    add("addFloat_", &Object_Impl_::addFloat_);
    add("addInt_", &Object_Impl_::addInt_);
    add("sub_", &Object_Impl_::sub_);
    add("subFloat_", &Object_Impl_::subFloat_);
    add("subInt_", &Object_Impl_::subInt_);
    add("floatSub_", &Object_Impl_::floatSub_);
    add("intSub_", &Object_Impl_::intSub_);
    add("mul_", &Object_Impl_::mul_);
    add("mulFloat_", &Object_Impl_::mulFloat_);
    add("mulInt_", &Object_Impl_::mulInt_);
    add("div_", &Object_Impl_::div_);
    add("divFloat_", &Object_Impl_::divFloat_);
    add("divInt_", &Object_Impl_::divInt_);
    add("floatDiv_", &Object_Impl_::floatDiv_);
    add("intDiv_", &Object_Impl_::intDiv_);
    add("mod_", &Object_Impl_::mod_);
    add("modFloat_", &Object_Impl_::modFloat_);
    add("modInt_", &Object_Impl_::modInt_);
    add("floatMod_", &Object_Impl_::floatMod_);
    add("intMod_", &Object_Impl_::intMod_);
    add("and_", &Object_Impl_::and_);
    add("andInt_", &Object_Impl_::andInt_);
    add("or_", &Object_Impl_::or_);
    add("orInt_", &Object_Impl_::orInt_);
    add("xor_", &Object_Impl_::xor_);
    add("xorInt_", &Object_Impl_::xorInt_);
    add("shl_", &Object_Impl_::shl_);
    add("shlInt_", &Object_Impl_::shlInt_);
    add("intShl_", &Object_Impl_::intShl_);
    add("shr_", &Object_Impl_::shr_);
    add("shrInt_", &Object_Impl_::shrInt_);
    add("intShr_", &Object_Impl_::intShr_);
    add("ushr_", &Object_Impl_::ushr_);
    add("ushrInt_", &Object_Impl_::ushrInt_);
    add("intUshr_", &Object_Impl_::intUshr_);
    add("lt_", &Object_Impl_::lt_);
    add("ltFloat_", &Object_Impl_::ltFloat_);
    add("ltInt_", &Object_Impl_::ltInt_);
    add("floatLt_", &Object_Impl_::floatLt_);
    add("intLt_", &Object_Impl_::intLt_);
    add("lte_", &Object_Impl_::lte_);
    add("lteFloat_", &Object_Impl_::lteFloat_);
    add("lteInt_", &Object_Impl_::lteInt_);
    add("floatLte_", &Object_Impl_::floatLte_);
    add("intLte_", &Object_Impl_::intLte_);
    add("gt_", &Object_Impl_::gt_);
    add("gtFloat_", &Object_Impl_::gtFloat_);
    add("gtInt_", &Object_Impl_::gtInt_);
    add("floatGt_", &Object_Impl_::floatGt_);
    add("intGt_", &Object_Impl_::intGt_);
    add("gte_", &Object_Impl_::gte_);
    add("gteFloat_", &Object_Impl_::gteFloat_);
    add("gteInt_", &Object_Impl_::gteInt_);
    add("floatGte_", &Object_Impl_::floatGte_);
    add("intGte_", &Object_Impl_::intGte_);
    add("negate_", &Object_Impl_::negate_);
    add("preIncrement_", &Object_Impl_::preIncrement_);
    add("preDecrement_", &Object_Impl_::preDecrement_);
    add("postIncrement_", &Object_Impl_::postIncrement_);
    add("postDecrement_", &Object_Impl_::postDecrement_);
    add("complement_", &Object_Impl_::complement_);
    add("eq_", &Object_Impl_::eq_);
    add("eqDynamic_", &Object_Impl_::eqDynamic_);
    add("neq_", &Object_Impl_::neq_);
    add("neqDynamic_", &Object_Impl_::neqDynamic_);
}

}  // namespace kite::utils::_Object
