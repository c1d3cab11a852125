/*
 * Carries the out-of-line half of a tagged value: counted construction, release, conversions and
 * equality. The kind says which union member is live, and a string or object value owns one
 * reference, taken or moved in by the constructors and given back by clear(). Reads that miss the
 * kind yield a null or the fallback, while the conversions accept any kind and pass string text to
 * the number parsers.
 */
#include "runtime/Dynamic.h"

#include <cmath>

#include "runtime/Anon.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Number.h"
#include "runtime/Registry.h"

namespace rt {

Dynamic::Dynamic(const String& s) {
    // A null String leaves the default Null kind, so isNull() holds for it as for a null object
    // pointer.
    if (s.isNull()) return;
    kind_ = Kind::String;
    u_.s = s.w_;
    s.retain();
}

Dynamic::Dynamic(String&& s) noexcept {
    if (s.isNull()) return;
    kind_ = Kind::String;
    u_.s = s.leakWord();  // the reference moves here
}

Dynamic::Dynamic(Object* o) noexcept {
    if (!o) return;
    kind_ = Kind::Object;
    u_.o = o;
    o->retain_();
}

Dynamic::Dynamic(const Dynamic& o) noexcept : kind_(o.kind_), aux_(o.aux_), u_(o.u_) {
    if (kind_ == Kind::Object) u_.o->retain_();
    else if (kind_ == Kind::String) String::retainWord(u_.s);
}

void Dynamic::clear() noexcept {
    if (kind_ == Kind::Object) {
        u_.o->release_();
    } else if (kind_ == Kind::String) {
        String::releaseWord(u_.s);
    }
    // Only the kind is reset; the old bits stay in aux_ and u_, and nothing reads them while the
    // kind is Null.
    kind_ = Kind::Null;
}

double Dynamic::asDouble(double fallback) const noexcept {
    if (kind_ == Kind::Double) return u_.d;
    if (kind_ == Kind::Int) return u_.i;
    return fallback;
}

String Dynamic::asString() const {
    if (kind_ != Kind::String) return String();
    // The returned String adopts a reference of its own; without this retain, it and this Dynamic
    // would both release the same one.
    String::retainWord(u_.s);
    return String::adoptWord(u_.s);
}

// dynamic_cast passes null through, so a value of another kind and an object of another class both
// give null.
Array* Dynamic::asArray() const noexcept { return dynamic_cast<Array*>(asObject()); }
Anon* Dynamic::asAnon() const noexcept { return dynamic_cast<Anon*>(asObject()); }
Function* Dynamic::asFunction() const noexcept { return dynamic_cast<Function*>(asObject()); }

double Dynamic::toNumber() const noexcept {
    switch (kind_) {
        case Kind::Int: return u_.i;
        case Kind::Double: return u_.d;
        case Kind::Bool: return u_.b ? 1 : 0;
        case Kind::String: return num::textToNumber(stringView());
        default: return 0;
    }
}

int32_t Dynamic::toInt() const noexcept {
    switch (kind_) {
        case Kind::Int: return u_.i;
        case Kind::Double: return num::truncToInt32(u_.d);
        case Kind::Bool: return u_.b ? 1 : 0;
        case Kind::String: return num::textToInt(stringView());
        default: return 0;
    }
}

bool Dynamic::toBool() const noexcept {
    switch (kind_) {
        case Kind::Bool: return u_.b;
        case Kind::Int: return u_.i != 0;
        case Kind::Double: return u_.d != 0 || std::isnan(u_.d);
        // Strings, enums and objects are true whatever they hold, so an empty string and an enum
        // at index 0 both count as true.
        default: return kind_ != Kind::Null;
    }
}

String Dynamic::toString() const {
    switch (kind_) {
        case Kind::Null: return String("null");
        case Kind::Bool: return String(u_.b ? "true" : "false");
        case Kind::Int: return String(num::toText(u_.i));
        case Kind::Double: return String(num::toText(u_.d));
        case Kind::String: return asString();
        case Kind::Enum:
            // An enum with no type, or an index outside its constructors, falls back to the index
            // as text: index 7 of three constructors gives "7".
            if (u_.e && aux_ >= 0 && aux_ < static_cast<int32_t>(u_.e->constructors.size())) return u_.e->constructors[aux_];
            return String(num::toText(aux_));
        case Kind::Object: return u_.o->toString();
    }
    return String();
}

bool operator==(const Dynamic& a, const Dynamic& b) noexcept {
    using K = Dynamic::Kind;
    auto numeric = [](K k) { return k == K::Int || k == K::Double || k == K::Bool; };
    // Int 1, double 1.0 and true all compare equal as 1.0; every 32-bit int fits a double exactly,
    // so no precision is lost.
    if (numeric(a.kind_) && numeric(b.kind_)) return a.toNumber() == b.toNumber();
    if (a.kind_ != b.kind_) return false;
    switch (a.kind_) {
        case K::Null: return true;
        // Equal words already mean equal text, so bytes are compared only when the words differ.
        case K::String: return a.u_.s == b.u_.s || a.stringView() == b.stringView();
        case K::Enum: return a.u_.e == b.u_.e && a.aux_ == b.aux_;
        case K::Object: return a.u_.o == b.u_.o;
        default: return false;
    }
}

}  // namespace rt
