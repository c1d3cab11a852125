#include "runtime/Json.h"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "runtime/Anon.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Number.h"
#include "runtime/Reflect.h"
#include "runtime/Thrown.h"

namespace rt::Json {
namespace {

namespace od = simdjson::ondemand;

struct Reader {
    const char* base = nullptr;
    od::document* doc = nullptr;

    [[noreturn]] void fail(simdjson::error_code e) {
        size_t pos = 0;
        const char* at = nullptr;
        if (doc && doc->current_location().get(at) == simdjson::SUCCESS && at) pos = static_cast<size_t>(at - base);
        throwValue(String::concat({"Invalid JSON at position ", num::toText(static_cast<int32_t>(pos)), ": ",
                                   simdjson::error_message(e)}));
    }
    template <class T>
    T check(simdjson::simdjson_result<T>&& r) {
        T v{};
        if (auto e = std::move(r).get(v)) fail(e);
        return v;
    }

    static Dynamic number(od::number n) {
        switch (n.get_number_type()) {
            case od::number_type::signed_integer: {
                int64_t i = n.get_int64();
                if (i >= INT32_MIN && i <= INT32_MAX) return Dynamic(static_cast<int32_t>(i));
                return Dynamic(static_cast<double>(i));
            }
            case od::number_type::unsigned_integer: return Dynamic(static_cast<double>(n.get_uint64()));
            default: return Dynamic(n.get_double());
        }
    }

    bool sawBigInteger = false;
    std::string_view lastBigInteger;  // its raw token: the number and what follows it

    static std::string_view token(std::string_view t) { return t; }
    std::string_view token(simdjson::simdjson_result<std::string_view>&& t) { return check(std::move(t)); }
    // The number's text up to the whitespace or delimiter after it.
    static std::string_view integerPart(std::string_view raw) {
        return raw.substr(0, std::min(raw.size(), raw.find_first_not_of("-0123456789")));
    }
    // An integer as JSON writes it: an optional minus, then 0 or digits not starting with 0.
    static bool isInteger(std::string_view raw) {
        std::string_view t = integerPart(raw);
        if (!t.empty() && t[0] == '-') t.remove_prefix(1);
        if (t.empty() || t.find('-') != std::string_view::npos || (t[0] == '0' && t.size() > 1)) return false;
        size_t end = t.size() + (raw.size() > 0 && raw[0] == '-' ? 1 : 0);
        return end == raw.size() || std::string_view(" \t\r\n,]}").find(raw[end]) != std::string_view::npos;
    }

    template <class V>
    Dynamic value(V& v) {
        switch (check(v.type())) {
            case od::json_type::object: {
                auto anon = make<Anon>();
                od::object obj = check(v.get_object());
                for (auto field : obj) {
                    od::field f = check(std::move(field));
                    std::string_view key = check(f.unescaped_key());
                    String name(key);
                    od::value child = f.value();
                    anon->set(name, value(child));
                }
                return Dynamic(anon);
            }
            case od::json_type::array: {
                auto arr = make<Array>();
                od::array a = check(v.get_array());
                for (auto element : a) {
                    od::value child = check(std::move(element));
                    arr->items.push_back(value(child));
                }
                return Dynamic(arr);
            }
            case od::json_type::number: {
                // An integer past 64 bits is still a number: read it as the nearest double.
                std::string_view raw = token(v.raw_json_token());
                od::number n;
                if (auto e = v.get_number().get(n)) {
                    if (!isInteger(raw)) fail(e);
                    sawBigInteger = true;
                    lastBigInteger = raw;
                    return Dynamic(std::strtod(std::string(integerPart(raw)).c_str(), nullptr));
                }
                return number(n);
            }
            case od::json_type::string: return Dynamic(String(check(v.get_string())));
            case od::json_type::boolean: return Dynamic(check(v.get_bool()));
            case od::json_type::null:
                if (!check(v.is_null())) fail(simdjson::N_ATOM_ERROR);
                return Dynamic();
        }
        fail(simdjson::TAPE_ERROR);
    }
};

void quote(std::string& out, std::string_view s) {
    out += '"';
    for (char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

struct Writer {
    std::string_view indent;
    std::string out;
    int depth = 0;

    void newline() {
        if (indent.empty()) return;
        out += '\n';
        for (int i = 0; i < depth; ++i) out += indent;
    }

    void number(double d) {
        if (!std::isfinite(d)) { out += "null"; return; }
        // Shortest text that reads back as the same double: JSON must not lose digits.
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, d);
        out.append(buf, r.ptr);
    }

    template <class Each>
    void container(char open, char close, size_t n, Each each) {
        out += open;
        ++depth;
        for (size_t i = 0; i < n; ++i) {
            if (i) out += ',';
            newline();
            each(i);
        }
        --depth;
        if (n) newline();
        out += close;
    }

    void member(const String& name, const Dynamic& v) {
        quote(out, name.view());
        out += indent.empty() ? ":" : ": ";
        write(v);
    }

    void write(const Dynamic& v) {
        switch (v.kind()) {
            case Dynamic::Kind::Null: out += "null"; return;
            case Dynamic::Kind::Bool: out += v.asBool() ? "true" : "false"; return;
            case Dynamic::Kind::Int: out += num::toText(v.asInt()); return;
            case Dynamic::Kind::Double: number(v.asDouble()); return;
            case Dynamic::Kind::String: quote(out, v.asString().view()); return;
            case Dynamic::Kind::Enum: quote(out, v.toString().view()); return;
            case Dynamic::Kind::Object: break;
        }
        if (depth > 2048) throwValue(String("JSON value nested too deeply"));
        if (Array* a = v.asArray()) {
            container('[', ']', a->items.size(), [&](size_t i) { write(a->items[i]); });
        } else if (Anon* o = v.asAnon()) {
            container('{', '}', o->fields().size(), [&](size_t i) { member(o->fields()[i].name, o->fields()[i].value); });
        } else if (v.asFunction()) {
            out += "null";
        } else {
            std::vector<String> names = Reflect::fields(v);
            container('{', '}', names.size(), [&](size_t i) { member(names[i], Reflect::field(v, names[i].view())); });
        }
    }
};

// The DOM parser is dispatched at run time to the machine's SIMD kernels; it reads every valid text.
Dynamic fromDom(simdjson::dom::element e) {
    using T = simdjson::dom::element_type;
    switch (e.type()) {
        case T::OBJECT: {
            auto anon = make<Anon>();
            for (auto field : simdjson::dom::object(e)) anon->set(String(field.key), fromDom(field.value));
            return Dynamic(anon);
        }
        case T::ARRAY: {
            simdjson::dom::array a(e);
            auto arr = make<Array>();
            arr->items.reserve(a.size());
            for (auto child : a) arr->items.push_back(fromDom(child));
            return Dynamic(arr);
        }
        case T::INT64: {
            int64_t i = int64_t(e);
            return i >= INT32_MIN && i <= INT32_MAX ? Dynamic(static_cast<int32_t>(i)) : Dynamic(static_cast<double>(i));
        }
        case T::UINT64: return Dynamic(static_cast<double>(uint64_t(e)));
        case T::DOUBLE: return Dynamic(double(e));
        case T::STRING: return Dynamic(String(std::string_view(e)));
        case T::BOOL: return Dynamic(bool(e));
        case T::NULL_VALUE: return Dynamic();
    }
    return Dynamic();
}

// For text the DOM parser refused: walks it on demand, which reads integers past 64 bits (the DOM parser
// refuses them) and otherwise finds where the text goes wrong. Throws the walk's error, or the DOM
// parser's when the walk finds none.
Dynamic walk(const simdjson::padded_string& padded, simdjson::error_code domError) {
    od::parser parser;
    Reader r;
    r.base = padded.data();
    od::document doc;
    if (auto e = parser.iterate(padded).get(doc)) r.fail(e);
    r.doc = &doc;
    Dynamic result;
    switch (r.check(doc.type())) {
        case od::json_type::object:
        case od::json_type::array: {
            od::value root = r.check(doc.get_value());
            result = r.value(root);
            break;
        }
        default:
            result = r.value(doc);
            if (r.sawBigInteger) {
                // The document is that one integer, which the walk did not consume: only whitespace may follow.
                const char* after = r.lastBigInteger.data() + Reader::integerPart(r.lastBigInteger).size();
                std::string_view rest(after, static_cast<size_t>(padded.data() + padded.size() - after));
                if (rest.find_first_not_of(" \t\r\n") != std::string_view::npos) r.fail(simdjson::TRAILING_CONTENT);
                return result;
            }
    }
    const char* rest = nullptr;
    if (doc.current_location().get(rest) == simdjson::SUCCESS) r.fail(simdjson::TRAILING_CONTENT);
    if (r.sawBigInteger) return result;  // the only thing the DOM parser refused
    r.fail(domError);  // the walk found nothing: report the parser's own error at the start
}

}  // namespace

Dynamic parse(std::string_view text) {
    thread_local simdjson::dom::parser parser;
    simdjson::padded_string padded(text);
    simdjson::dom::element root;
    if (auto e = parser.parse(padded).get(root)) return walk(padded, e);
    return fromDom(root);
}

String stringify(const Dynamic& value, std::string_view indent) {
    Writer w{indent, {}, 0};
    w.write(value);
    return String(std::string_view(w.out));
}

}  // namespace rt::Json
