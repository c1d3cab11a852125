#pragma once
// Class registration shared by the fuzz targets, done once, and the check that every input starts as the
// first did. Registering every class again is most of an input's cost, so a target registers on its first
// input and ends each input with endInput(), which puts the statics back as registration left them
// (rt::Registry::resetStatics()); a target whose inputs leave nothing behind may skip that. startInput()
// compares what the input starts from with what the first input started from, and aborts on a difference:
// a reset that loses what registration set (a renderer factory, a domain, an asset cache), a static an
// input leaves behind, or a reset hook added on first use.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "kite/Classes.h"
#include "kite/display/BitmapData.h"
#include "kite/display/DisplayObjectRenderer.h"
#include "kite/display/HardwareRenderer.h"
#include "kite/utils/_internal/Lib.h"
#include "plat/Classes.h"
#include "plat/utils/Log.h"
#include "runtime/Anon.h"
#include "runtime/Array.h"
#include "runtime/Registry.h"

namespace fuzz {

// What an input starts from, as a hash and, when asked, one line a static: every registered static
// variable as far as an input can tell (null, its value, or its object's class and, for a list or an
// anonymous object, its size; never an object's identity, which a reset may renew), the number of reset
// hooks, and the hooks that registration installs for C++ callers only.
class StartState {
public:
    explicit StartState(bool describe) : describe_(describe) {
        for (const auto& [owner, info] : registeredStatics()) add(owner->name.view(), info->name.view(), info->get());
        add("Registry", "resetHookCount", rt::Dynamic(static_cast<double>(rt::Registry::resetHookCount())));
        add("Log", "level", rt::Dynamic(plat::utils::Log::level));
        add("Log", "throwErrors", rt::Dynamic(plat::utils::Log::throwErrors));
        using namespace kite::display;
        installed("HardwareRenderer::factory_", bool(HardwareRenderer::factory_));
        installed("HardwareRenderer::compatible_", bool(HardwareRenderer::compatible_));
        installed("BitmapData::makeOpenGLRenderer_", bool(BitmapData::makeOpenGLRenderer_));
        installed("BitmapData::cairoDraw_", bool(BitmapData::cairoDraw_));
        installed("DisplayObjectRenderer::describeSource_", DisplayObjectRenderer::describeSource_ != nullptr);
        installed("Lib::createMovieClip_", bool(kite::utils::_internal::Lib::createMovieClip_));
    }

    uint64_t hash = 14695981039346656037ull;
    std::vector<std::string> lines;

private:
    // The static variables of every class, listed once: the classes stay registered from the first input on.
    static const std::vector<std::pair<const rt::ClassInfo*, const rt::StaticInfo*>>& registeredStatics() {
        static const auto list = [] {
            std::vector<std::pair<const rt::ClassInfo*, const rt::StaticInfo*>> out;
            for (const rt::ClassInfo* c : rt::Registry::classes())
                for (const rt::StaticInfo& s : c->statics)
                    if (s.isField && s.get) out.emplace_back(c, &s);
            return out;
        }();
        return list;
    }

    void mix(std::string_view bytes) {
        for (unsigned char b : bytes) hash = (hash ^ b) * 1099511628211ull;
        hash = (hash ^ 0xFF) * 1099511628211ull;  // ends the field
    }
    void number(double v) { mix(std::string_view(reinterpret_cast<const char*>(&v), sizeof v)); }

    void add(std::string_view owner, std::string_view name, const rt::Dynamic& value) {
        mix(owner);
        mix(name);
        std::string text;
        number(static_cast<double>(value.kind()));
        if (rt::Object* object = value.asObject()) {
            const std::type_info& type = typeid(*object);
            double size = -1;
            if (type == typeid(rt::Array)) size = static_cast<rt::Array*>(object)->length();
            else if (type == typeid(rt::Anon)) size = static_cast<rt::Anon*>(object)->size();
            mix(type.name());
            number(size);
            if (describe_) {
                const rt::ClassInfo* c = rt::Registry::classOf(*object);
                text = c ? c->name.str() : type.name();
                if (size >= 0) text += " of " + std::to_string(static_cast<int64_t>(size));
            }
        } else if (value.isString()) {
            mix(value.asString().view());
            if (describe_) text = "\"" + value.asString().str() + "\"";
        } else {
            number(value.isEnum() ? value.asEnum().index : value.isBool() ? value.asBool() : value.toNumber());
            if (describe_) text = value.isNull() ? "null" : value.toString().str();
        }
        if (describe_) lines.push_back(std::string(owner) + "." + std::string(name) + ": " + text);
    }
    void installed(std::string_view name, bool set) { add(name, "", rt::Dynamic(set)); }

    bool describe_;
};

// Registers the platform and display classes on the first input (and the classes of the layer above,
// through `registerMore`, when given), with the log quiet (every refused input would print); on every later
// input, aborts unless it starts as the first did, naming what differs.
inline void startInput(void (*registerMore)() = nullptr) {
    static std::vector<std::string> firstLines;
    static uint64_t firstHash = 0;
    if (firstLines.empty()) {
        rt::Registry::reset();
        plat::registerClasses();
        kite::registerClasses();
        if (registerMore) registerMore();
        plat::utils::Log::level = 0;
        StartState first(true);
        firstLines = std::move(first.lines);
        firstHash = first.hash;
        return;
    }
    if (StartState(false).hash == firstHash) return;
    const std::vector<std::string> now = StartState(true).lines;
    int shown = 0;
    for (size_t i = 0; shown < 10 && (i < firstLines.size() || i < now.size()); ++i) {
        const std::string was = i < firstLines.size() ? firstLines[i] : "(none)", is = i < now.size() ? now[i] : "(none)";
        if (was == is) continue;
        std::fprintf(stderr, "this input does not start as the first did: %s (first: %s)\n", is.c_str(), was.c_str());
        ++shown;
    }
    std::abort();
}

// Puts the statics back as registration left them, for the next input.
inline void endInput() { rt::Registry::resetStatics(); }

}  // namespace fuzz
