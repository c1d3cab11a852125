/*
 * Holds the process-wide tables of classes, enums and reset hooks in one State behind one mutex.
 * Registration creates entries owned by the tables and hands out plain references and pointers,
 * which callers must not use after reset() has dropped the entries. The lock covers the tables
 * only: the lookups inside a ClassInfo take none, so its members have to be filled in before other
 * threads read them. resetStatics() runs the hooks and keeps them, while reset() runs them and
 * then empties the tables.
 */
#include "runtime/Registry.h"

#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

#include "runtime/Thrown.h"

namespace rt {
namespace {

struct State {
    std::mutex mutex;  // workers may look classes up while the main thread reads data files
    // The transparent comparator lets a string_view be looked up without building a string, and
    // the map's order makes classes() list by name.
    std::map<std::string, Ref<ClassInfo>, std::less<>> classes;
    std::map<std::string, Ref<EnumInfo>, std::less<>> enums;
    // Plain pointers to entries owned by `classes`, so both must be cleared together.
    std::unordered_map<std::type_index, ClassInfo*> byType;
    std::vector<std::function<void()>> resetHooks;
    std::string argumentError;
};

// Built on first use, so registration during static initialization works whatever order the
// translation units start in.
State& state() {
    static State s;
    return s;
}

}  // namespace

// "plat.utils.Log" gives "Log"; a name without a dot is returned whole.
String ClassInfo::shortName() const {
    std::string_view n = name.view();
    size_t dot = n.rfind('.');
    return dot == std::string_view::npos ? name : String(n.substr(dot + 1));
}

// The nearest class wins, so a redeclared property hides the one in its base. The pointer leads
// into the class's own list and must not outlive it.
const PropertyInfo* ClassInfo::findProperty(std::string_view n) const {
    for (const ClassInfo* c = this; c; c = c->base)
        for (const PropertyInfo& p : c->properties)
            if (p.name.view() == n) return &p;
    return nullptr;
}

const MethodInfo* ClassInfo::findMethod(std::string_view n) const {
    for (const ClassInfo* c = this; c; c = c->base)
        for (const MethodInfo& m : c->methods)
            if (m.name.view() == n) return &m;
    return nullptr;
}

// Statics are not inherited: the base chain is not searched.
const StaticInfo* ClassInfo::findStatic(std::string_view n) const {
    for (const StaticInfo& s : statics)
        if (s.name.view() == n) return &s;
    return nullptr;
}

// One permitting class anywhere in the chain is enough.
bool ClassInfo::allowsDynamicFields() const {
    for (const ClassInfo* c = this; c; c = c->base)
        if (c->dynamicFields) return true;
    return false;
}

// A class counts as a subclass of itself, and a null `other` gives false.
bool ClassInfo::isSubclassOf(const ClassInfo* other) const {
    for (const ClassInfo* c = this; c; c = c->base)
        if (c == other) return true;
    return false;
}

// The value's index is the position in `constructors`, so the order given at registration is what
// identifies each one.
EnumValue EnumInfo::value(std::string_view ctor) const {
    for (size_t i = 0; i < constructors.size(); ++i)
        if (constructors[i].view() == ctor) return EnumValue{this, static_cast<int32_t>(i)};
    throwValue(String::concat({"No such constructor ", ctor, " in ", name.view()}));
}

// A known name returns its first entry, and `type` and `base` are then ignored, so registering
// twice is harmless to existing pointers.
ClassInfo& Registry::addClass(std::string_view name, std::type_index type, const ClassInfo* base) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    auto it = s.classes.find(name);
    if (it != s.classes.end()) return *it->second;
    auto info = make<ClassInfo>();
    info->name = String(name);
    info->base = base;
    ClassInfo& ref = *info;
    s.classes.emplace(std::string(name), std::move(info));
    // emplace keeps an existing entry, so a type registered under two names still maps to the
    // first.
    s.byType.emplace(type, &ref);
    return ref;
}

EnumInfo& Registry::addEnum(std::string_view name, std::vector<String> constructors) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    auto it = s.enums.find(name);
    if (it != s.enums.end()) return *it->second;
    auto info = make<EnumInfo>();
    info->name = String(name);
    info->constructors = std::move(constructors);
    EnumInfo& ref = *info;
    s.enums.emplace(std::string(name), std::move(info));
    return ref;
}

const ClassInfo* Registry::findClass(std::string_view name) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    auto it = s.classes.find(name);
    return it == s.classes.end() ? nullptr : it->second.get();
}

const EnumInfo* Registry::findEnum(std::string_view name) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    auto it = s.enums.find(name);
    return it == s.enums.end() ? nullptr : it->second.get();
}

const ClassInfo* Registry::classOfType(std::type_index type) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    auto it = s.byType.find(type);
    return it == s.byType.end() ? nullptr : it->second;
}

// typeid gives the object's most derived type and the match is exact: an unregistered subclass
// gives null, not its registered base.
const ClassInfo* Registry::classOf(const Object& o) { return classOfType(typeid(o)); }

// Kept as a name and resolved on each request, so the class may be registered later.
void Registry::setArgumentErrorClass(std::string_view name) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.argumentError = std::string(name);
}

const ClassInfo* Registry::argumentErrorClass() {
    State& s = state();
    // Copied out so the lock can be released before findClass(), which takes the same
    // non-recursive mutex and would otherwise deadlock.
    std::string name;
    {
        std::lock_guard lock(s.mutex);
        name = s.argumentError;
    }
    return name.empty() ? nullptr : findClass(name);
}

std::vector<const ClassInfo*> Registry::classes() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    std::vector<const ClassInfo*> out;
    out.reserve(s.classes.size());
    for (const auto& entry : s.classes) out.push_back(entry.second.get());
    return out;
}

size_t Registry::resetHookCount() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.resetHooks.size();
}

void Registry::addResetHook(std::function<void()> hook) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.resetHooks.push_back(std::move(hook));
}

void Registry::resetStatics() {
    State& s = state();
    // The hooks run from a list of their own (a hook may add hooks, which would move the stored ones), and
    // go back afterwards, however the run ends, ahead of any added meanwhile: moved, never copied, as this
    // runs between every two inputs of a fuzz target.
    struct Running {
        State& s;
        std::vector<std::function<void()>> hooks;
        // The lock ends with this constructor, so hooks run without it and may call the registry.
        explicit Running(State& state) : s(state) {
            std::lock_guard lock(s.mutex);
            hooks.swap(s.resetHooks);
        }
        // If A and B are stored and A adds C, this run calls A and B, and the list ends as A, B,
        // C. C first runs next time.
        ~Running() {
            std::lock_guard lock(s.mutex);
            hooks.insert(hooks.end(), std::make_move_iterator(s.resetHooks.begin()),
                         std::make_move_iterator(s.resetHooks.end()));
            s.resetHooks.swap(hooks);
        }
    } running(s);
    // A hook that throws skips the ones after it, but unwinding still puts the whole list back.
    for (auto& h : running.hooks) h();
}

void Registry::reset() {
    State& s = state();
    std::vector<std::function<void()>> hooks;
    {
        std::lock_guard lock(s.mutex);
        hooks.swap(s.resetHooks);
    }
    // Hooks run unlocked and before the tables are cleared, so they can still look classes up.
    for (auto& h : hooks) h();
    std::lock_guard lock(s.mutex);
    s.classes.clear();
    s.enums.clear();
    s.byType.clear();
    s.argumentError.clear();
}

}  // namespace rt
