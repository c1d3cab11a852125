#pragma once
// A scope in which class definitions are looked up by name. There is one class registry, so every
// domain gives the same answer whatever its parent.
#include "runtime/Dynamic.h"

namespace kite::system {

class ApplicationDomain : public rt::Object {
public:
    // The process-wide domain, made when the class is registered; its parent is null.
    static rt::Ref<ApplicationDomain> currentDomain;

    // The parent is the given domain, or currentDomain when none is given.
    explicit ApplicationDomain(rt::Ref<ApplicationDomain> parentDomain = nullptr);

    rt::Ref<ApplicationDomain> parentDomain;

    // The class registered under the dotted name; null for an unknown name, an enumeration or null.
    rt::Dynamic getDefinition(const rt::String& name) const;
    bool hasDefinition(const rt::String& name) const { return !getDefinition(name).isNull(); }

    static void registerClass();
};

}  // namespace kite::system
