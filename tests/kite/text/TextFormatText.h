#pragma once
// The set fields of a text format as short text, for the tests of the readers that fill formats.
#include <cstdio>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "kite/text/TextFormat.h"
#include "runtime/Array.h"
#include "runtime/Number.h"

namespace kite::text {

// The set fields in order, each as its name and its text ("bold" or "!bold" for flags).
inline std::vector<std::pair<std::string, std::string>> formatFields(const TextFormat& f) {
    std::vector<std::pair<std::string, std::string>> out;
    auto add = [&out](const std::string& s) { out.emplace_back(s.substr(s[0] == '!', s.find('=') - (s[0] == '!')), s); };
    auto num = [&](const char* name, const auto& v) {
        if (v) add(std::string(name) + "=" + rt::num::toText(*v));
    };
    auto flag = [&](const char* name, const std::optional<bool>& v) {
        if (v) add(*v ? std::string(name) : "!" + std::string(name));
    };
    auto text = [&](const char* name, const rt::String& v) {
        if (!v.isNull()) add(std::string(name) + "='" + v.str() + "'");
    };
    num("align", f.align);
    num("blockIndent", f.blockIndent);
    flag("bold", f.bold);
    if (f.color) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "#%06X", static_cast<unsigned>(*f.color));
        add(std::string("color=") + hex);
    }
    text("font", f.font);
    num("indent", f.indent);
    flag("italic", f.italic);
    num("leading", f.leading);
    num("leftMargin", f.leftMargin);
    num("letterSpacing", f.letterSpacing);
    num("rightMargin", f.rightMargin);
    num("size", f.size);
    if (f.tabStops) add("tabStops=" + f.tabStops->toString().str());
    flag("underline", f.underline);
    text("url", f.url);
    return out;
}

inline std::string describeFormat(const TextFormat& f) {
    std::string out;
    for (auto& [name, text] : formatFields(f)) out += (out.empty() ? "" : " ") + text;
    return out;
}

// What `f` sets differently from `base` ("+" and the fields), and the fields it leaves unset ("-name").
inline std::string describeChanges(const TextFormat& base, const TextFormat& f) {
    auto was = formatFields(base), now = formatFields(f);
    std::string out;
    for (auto& field : now)
        if (std::find(was.begin(), was.end(), field) == was.end()) out += (out.empty() ? "+" : " ") + field.second;
    for (auto& field : was) {
        const std::string& name = field.first;
        bool kept = std::any_of(now.begin(), now.end(), [&](auto& n) { return n.first == name; });
        if (!kept) out += "-" + name;
    }
    return out;
}

}  // namespace kite::text
