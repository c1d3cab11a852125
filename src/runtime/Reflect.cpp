/*
 * Resolves member names at run time for anonymous objects, class objects and class instances. The
 * access functions unwrap the Dynamic first and return early with a neutral result when it holds
 * no object, then try Anon, because that type answers from its own fields alone. An instance is
 * answered from its class metadata, which is searched through the base chain, and after that from
 * the dynamic fields it carries itself. A read that finds nothing gives null, while a refused
 * write or a call of a non-function throws.
 */
#include "runtime/Reflect.h"

#include "runtime/Anon.h"
#include "runtime/Registry.h"
#include "runtime/Thrown.h"

namespace rt::Reflect {
namespace {

// A method of an object taken as a value: holds the object weakly, and equals the same method taken
// again from the same object.
Dynamic boundMethod(Object& o, const MethodInfo& m) {
    // A strong reference here would form a cycle as soon as an object stored its own bound method
    // in a field.
    WeakRef<Object> weak(&o);
    // Each call builds a new lambda, which cannot be compared, so the object's identity and the
    // MethodInfo address go along as the pair that tells two bound methods apart.
    const void* identity = weak.identity_();
    auto call = m.call;
    return Dynamic(make<Function>(
        [weak, call](Args a) {
            // The strong reference lasts for the whole call, so the object cannot be destroyed
            // inside its own method. Once the object is gone, the call gives null.
            Ref<Object> self = weak.lock();
            return self ? call(*self, a) : Dynamic();
        },
        identity, &m));
}

}  // namespace

Dynamic field(const Dynamic& v, std::string_view name) {
    Object* o = v.asObject();
    if (!o) return Dynamic();
    if (auto* anon = dynamic_cast<Anon*>(o)) return anon->get(name);
    if (auto* cls = dynamic_cast<ClassInfo*>(o)) {
        const StaticInfo* s = cls->findStatic(name);
        return s ? s->get() : Dynamic();
    }
    if (const ClassInfo* c = o->classInfo_()) {
        // The property search covers the whole base chain before any method is tried, so even an
        // inherited property hides a method of the same name.
        if (const PropertyInfo* p = c->findProperty(name)) return p->get(*o);
        if (const MethodInfo* m = c->findMethod(name)) return boundMethod(*o, *m);
    }
    Anon* dyn = o->dynamicFields_();
    return dyn ? dyn->get(name) : Dynamic();
}

void setField(const Dynamic& v, const String& name, const Dynamic& value) {
    Object* o = v.asObject();
    if (!o) return;
    if (auto* anon = dynamic_cast<Anon*>(o)) {
        anon->set(name, value);
        return;
    }
    if (auto* cls = dynamic_cast<ClassInfo*>(o)) {
        const StaticInfo* s = cls->findStatic(name.view());
        if (!s || !s->set) throwValue(String::concat({"Invalid field:", name.view()}));
        s->set(value);
        return;
    }
    const ClassInfo* c = o->classInfo_();
    // An object without class metadata finds no property and ends at the throw below.
    if (const PropertyInfo* p = c ? c->findProperty(name.view()) : nullptr) {
        if (!p->set) throwValue(String::concat({"Invalid field:", name.view()}));
        p->set(*o, value);
        return;
    }
    // Tested before the field store is created, so a refused write leaves the object as it was.
    if (!c || !c->allowsDynamicFields()) throwValue(String::concat({"Invalid field:", name.view()}));
    o->ensureDynamicFields_().set(name, value);
}

bool hasField(const Dynamic& v, std::string_view name) {
    Object* o = v.asObject();
    if (!o) return false;
    if (auto* anon = dynamic_cast<Anon*>(o)) return anon->has(name);
    if (auto* cls = dynamic_cast<ClassInfo*>(o)) return cls->findStatic(name) != nullptr;
    Anon* dyn = o->dynamicFields_();
    return dyn && dyn->has(name);
}

std::vector<String> fields(const Dynamic& v) {
    std::vector<String> out;
    Object* o = v.asObject();
    if (!o) return out;
    if (auto* anon = dynamic_cast<Anon*>(o)) {
        for (const auto& f : anon->fields()) out.push_back(f.name);
        return out;
    }
    if (const ClassInfo* c = o->classInfo_()) {
        // Base classes first, each in declaration order.
        std::vector<const ClassInfo*> chain;
        // Collected from derived to base and then read backwards: for C extending B extending A
        // the chain is C, B, A and the names come out as A, B, C.
        for (; c; c = c->base) chain.push_back(c);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            for (const PropertyInfo& p : (*it)->properties)
                if (p.isField) out.push_back(p.name);
    }
    if (Anon* dyn = o->dynamicFields_())
        for (const auto& f : dyn->fields()) out.push_back(f.name);
    return out;
}

bool deleteField(const Dynamic& v, std::string_view name) {
    Object* o = v.asObject();
    if (!o) return false;
    if (auto* anon = dynamic_cast<Anon*>(o)) return anon->remove(name);
    Anon* dyn = o->dynamicFields_();
    return dyn && dyn->remove(name);
}

Dynamic callMethod(const Dynamic& fn, Args args) {
    Function* f = fn.asFunction();
    if (!f) throwNullFunction();
    return f->call(args);
}

}  // namespace rt::Reflect
