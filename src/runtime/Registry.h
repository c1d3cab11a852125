#pragma once
// Classes and enumerations registered by dotted name, for reflection, creation by name and data files.
// Registration is explicit (each layer's registerClasses()); reset() empties it so each test starts clean.
#include <functional>
#include <string_view>
#include <typeindex>
#include <vector>

#include "runtime/Function.h"

namespace rt {

struct PropertyInfo {
    String name;
    std::function<Dynamic(Object&)> get;
    std::function<void(Object&, const Dynamic&)> set;  // empty for read-only properties
    bool isField = true;  // listed by Reflect::fields; accessor-only properties are not
};

struct MethodInfo {
    String name;
    std::function<Dynamic(Object&, Args)> call;
};

struct StaticInfo {
    String name;
    std::function<Dynamic()> get;
    std::function<void(const Dynamic&)> set;  // empty for constants and static methods
    bool isField = false;  // a variable read as it is (not a computed property, a constant or a method)
};

// A registered class; as a value (an Object) it is the class itself, whose statics reflection reads.
struct ClassInfo : Object {
    String name;                   // dotted: "kite.display.Sprite"
    const ClassInfo* base = nullptr;
    std::function<Ref<Object>(Args)> factory;  // empty for interfaces and abstract classes
    std::vector<PropertyInfo> properties;      // declaration order
    std::vector<MethodInfo> methods;
    std::vector<StaticInfo> statics;
    bool dynamicFields = false;    // instances accept names the class does not declare
    bool isInterface = false;

    // The last component of the dotted name.
    String shortName() const;
    // Looked up on this class, then its bases.
    const PropertyInfo* findProperty(std::string_view n) const;
    const MethodInfo* findMethod(std::string_view n) const;
    const StaticInfo* findStatic(std::string_view n) const;
    bool allowsDynamicFields() const;
    bool isSubclassOf(const ClassInfo* other) const;
    String toString() const override { return name; }
};

struct EnumInfo : Object {
    String name;
    std::vector<String> constructors;
    // The value of the named constructor; throws when the enumeration has none of that name.
    EnumValue value(std::string_view ctor) const;
    String toString() const override { return name; }
};

class Registry {
public:
    // Registers (or returns the already registered) class of C++ type `type` under `name`.
    static ClassInfo& addClass(std::string_view name, std::type_index type, const ClassInfo* base);
    static EnumInfo& addEnum(std::string_view name, std::vector<String> constructors);
    static const ClassInfo* findClass(std::string_view name);
    static const EnumInfo* findEnum(std::string_view name);
    static const ClassInfo* classOf(const Object& o);
    template <class T>
    static const ClassInfo* classOf() { return classOfType(typeid(T)); }
    static const ClassInfo* classOfType(std::type_index type);
    // The error class a bad argument throws (made from the message alone); without one the message itself
    // is thrown. Forgotten by reset().
    static void setArgumentErrorClass(std::string_view name);
    static const ClassInfo* argumentErrorClass();
    // Every registered class, by name.
    static std::vector<const ClassInfo*> classes();
    // Forgets every class, enumeration and registered reset hook, after running the hooks.
    static void reset();
    // Runs the reset hooks and keeps them, with every class: the statics back as registration left them,
    // for a program that registers its classes once and runs many times (a fuzz target's inputs).
    static void resetStatics();
    // A function that puts static state back as registration left it (what registration set is set again,
    // the rest goes back to its start); run by reset() and resetStatics(). Added by registration only, so
    // that their number stays the same however often they run.
    static void addResetHook(std::function<void()> hook);
    static size_t resetHookCount();
};

}  // namespace rt
