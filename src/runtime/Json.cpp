#include "runtime/Json.h"

#include <simdjson.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/Anon.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Number.h"
#include "runtime/Reflect.h"
#include "runtime/Thrown.h"

namespace rt::Json {
namespace {

namespace od = simdjson::ondemand;
namespace dom = simdjson::dom;

// A fault inside the readers: its byte offset in the text and the parser's own words. The public calls
// turn it into the thrown message, where the text and the name of its source are at hand.
struct Fault {
    size_t pos;
    std::string why;
};

[[noreturn]] void failAt(size_t pos, std::string_view why) { throw Fault{pos, std::string(why)}; }

// Where a string opens that the text never closes: its opening quote; npos when every string closes.
size_t unclosedString(std::string_view text) {
    size_t open = std::string_view::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        if (open != std::string_view::npos) {
            if (text[i] == '\\') ++i;
            else if (text[i] == '"') open = std::string_view::npos;
        } else if (text[i] == '"') {
            open = i;
        }
    }
    return open;
}

// "Invalid JSON [in SOURCE] at line L, column C: why", the line and column counted from 1 (the column
// in bytes), the line shifted to where the text starts in its source.
[[noreturn]] void throwFault(std::string_view text, const Fault& fault, const Source& source) {
    size_t pos = std::min(fault.pos, text.size());
    size_t lineEnd = pos == 0 ? std::string_view::npos : text.rfind('\n', pos - 1);
    size_t lineStart = lineEnd == std::string_view::npos ? 0 : lineEnd + 1;
    int64_t line = source.firstLine + std::count(text.data(), text.data() + pos, '\n');
    std::string message = "Invalid JSON";
    if (!source.file.empty()) message.append(" in ").append(source.file);
    message += " at line " + std::to_string(line) + ", column " + std::to_string(pos - lineStart + 1);
    message += ": " + fault.why;
    throwValue(String(std::string_view(message)));
}

// Where the text first opens a level past kMaxDepth: the position a depth error names; 0 when none does.
size_t deepPosition(std::string_view text) {
    int32_t depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return 0;
}

[[noreturn]] void failDepth(size_t pos) {
    failAt(pos, "arrays and objects nested deeper than " + std::to_string(kMaxDepth) + " levels");
}

// The length of the JSON number that starts s when a delimiter or the end follows it, else 0.
size_t numberLength(std::string_view s) {
    size_t i = 0;
    auto digits = [&] {
        size_t from = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        return i > from;
    };
    if (i < s.size() && s[i] == '-') ++i;
    if (i < s.size() && s[i] == '0') ++i;
    else if (!digits()) return 0;
    if (i < s.size() && s[i] == '.' && (++i, !digits())) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (!digits()) return 0;
    }
    if (i < s.size() && std::string_view(" \t\r\n,]}").find(s[i]) == std::string_view::npos) return 0;
    return i;
}

// Four hexadecimal digits at p, or -1.
int32_t hex4(const char* p) {
    int32_t v = 0;
    for (int k = 0; k < 4; ++k) {
        char c = p[k];
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

// Decodes the string whose text starts at p (just past its opening quote) up to its closing quote,
// setting end past that quote. A surrogate escape without its pair becomes U+FFFD, as UTF-8 has no
// form for it. The parser has checked the quotes, the UTF-8 and the control characters; the text is
// padded, so reading a few bytes past a truncated escape stays inside it. False for a bad escape.
bool unescape(const char* p, String& out, const char*& end) {
    std::string s;
    for (;; ++p) {
        char c = *p;
        if (c == '"') break;
        if (c == '\0') return false;
        if (c != '\\') {
            s += c;
            continue;
        }
        // The one-letter escapes, and what each stands for.
        static constexpr std::string_view letters = "\"\\/bfnrt", meanings = "\"\\/\b\f\n\r\t";
        size_t k = letters.find(*++p);
        if (k != std::string_view::npos) {
            s += meanings[k];
            continue;
        }
        if (*p != 'u') return false;
        int32_t cp = hex4(p + 1);
        if (cp < 0) return false;
        p += 4;
        if (cp >= 0xD800 && cp <= 0xDBFF && p[1] == '\\' && p[2] == 'u') {
            int32_t low = hex4(p + 3);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                p += 6;
            }
        }
        s += String::fromCharCode(cp).view();  // a lone surrogate gives U+FFFD
    }
    end = p + 1;
    out = String(std::string_view(s));
    return true;
}

Dynamic integer(int64_t i) {
    return i >= INT32_MIN && i <= INT32_MAX ? Dynamic(static_cast<int32_t>(i)) : Dynamic(static_cast<double>(i));
}

// The open containers of a build: the first levels in place, deeper ones on the heap, so that reading
// a shallow document (most are) allocates no stack.
template <class Level>
class LevelStack {
public:
    bool empty() const noexcept { return size_ == 0; }
    size_t size() const noexcept { return size_; }
    Level& back() noexcept { return size_ <= kShallow ? shallow_[size_ - 1] : deep_.back(); }
    void push_back(const Level& level) {
        if (size_ < kShallow) shallow_[size_] = level;
        else deep_.push_back(level);
        ++size_;
    }
    void pop_back() noexcept {
        if (size_ > kShallow) deep_.pop_back();
        --size_;
    }

private:
    static constexpr size_t kShallow = 8;
    Level shallow_[kShallow];
    std::vector<Level> deep_;
    size_t size_ = 0;
};

// Object keys repeat across the records of a document: one string per distinct key, shared by every
// record, saves an allocation per field. A small direct-mapped table; a collision just makes a new one.
// The table is made at the first key, sized to the text (a short text has few keys), so a small
// document does not clear and release a table of the largest size.
class KeyCache {
public:
    // `textSize` 0: unknown, the largest table.
    explicit KeyCache(size_t textSize)
        : slotCount_(textSize == 0 ? kMaxSlots : std::clamp<size_t>(std::bit_ceil(textSize / 8 + 1), 8, kMaxSlots)) {}

    String get(std::string_view key) {
        // The length and the first and last eight bytes tell the keys of one document apart well enough.
        size_t n = std::min<size_t>(key.size(), 8);
        uint64_t hash = (load(key.data(), n) * 0x9E3779B97F4A7C15ull) ^
                        (load(key.data() + key.size() - n, n) * 0xC2B2AE3D27D4EB4Full) ^ key.size();
        hash ^= hash >> 29;
        Slot* table = inline_;
        if (slotCount_ > kInlineSlots) {
            if (slots_.empty()) slots_.resize(slotCount_);
            table = slots_.data();
        }
        Slot& s = table[hash & (slotCount_ - 1)];
        if (s.hash != hash || s.name.isNull() || s.name.view() != key) s = Slot{hash, String(key)};
        return s.name;
    }

private:
    // Up to eight bytes as one number, read in registers.
    static uint64_t load(const char* p, size_t n) {
        uint64_t v = 0;
        if (n == 8) std::memcpy(&v, p, 8);
        else
            for (size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
        return v;
    }
    static constexpr size_t kMaxSlots = 256;
    struct Slot {
        uint64_t hash = 0;
        String name;
    };
    size_t slotCount_;  // a power of two
    // The smallest tables (short texts) live in the cache itself, larger ones on the heap.
    static constexpr size_t kInlineSlots = 8;
    Slot inline_[kInlineSlots];
    std::vector<Slot> slots_;
};

// The value of a DOM scalar (null for a container).
Dynamic scalar(const dom::element& e) {
    using T = dom::element_type;
    switch (e.type()) {
        case T::INT64: return integer(e.get_int64().value_unsafe());
        case T::UINT64: return Dynamic(static_cast<double>(e.get_uint64().value_unsafe()));
        case T::DOUBLE: return Dynamic(e.get_double().value_unsafe());
        case T::STRING: return Dynamic(String(e.get_string().value_unsafe()));
        case T::BOOL: return Dynamic(e.get_bool().value_unsafe());
        default: return Dynamic();
    }
}

// Builds dynamic values from the DOM with a stack of open containers in place of recursion, sizing
// each container from the count the DOM holds.
class DomBuilder {
public:
    explicit DomBuilder(std::string_view text) : text_(text), keys_(text.size()) {}

    Dynamic build(const dom::element& root) {
        Level level;
        Dynamic result = open(root, level);
        if (!level.anon && !level.array) return result;
        stack_.push_back(level);
        while (!stack_.empty()) {
            Level& l = stack_.back();
            Anon* anon = l.anon;
            Array* array = l.array;
            dom::element child;
            String name;
            if (anon) {
                if (!(l.field != l.fieldEnd)) { stack_.pop_back(); continue; }
                name = keys_.get(l.field.key());
                child = l.field.value();
                ++l.field;
            } else {
                if (!(l.item != l.itemEnd)) { stack_.pop_back(); continue; }
                child = *l.item;
                ++l.item;
            }
            Level inner;
            Dynamic value = open(child, inner);
            if (anon) anon->set(std::move(name), std::move(value));
            else array->items.push_back(std::move(value));
            if (inner.anon || inner.array) {
                if (stack_.size() >= static_cast<size_t>(kMaxDepth)) failDepth(deepPosition(text_));
                stack_.push_back(inner);
            }
        }
        return result;
    }

private:
    struct Level {
        Anon* anon = nullptr;  // the container being filled: one of these two
        Array* array = nullptr;
        dom::object::iterator field, fieldEnd;
        dom::array::iterator item, itemEnd;
    };

    // The value of e; for an array or object an empty container, whose level is set up to fill it.
    static Dynamic open(const dom::element& e, Level& level) {
        using T = dom::element_type;
        switch (e.type()) {
            case T::OBJECT: {
                dom::object o = e.get_object().value_unsafe();
                auto anon = make<Anon>();
                anon->reserve(o.size());
                level.anon = anon.get();
                level.field = o.begin();
                level.fieldEnd = o.end();
                return Dynamic(std::move(anon));
            }
            case T::ARRAY: {
                dom::array a = e.get_array().value_unsafe();
                auto array = make<Array>();
                array->items.reserve(a.size());
                level.array = array.get();
                level.item = a.begin();
                level.itemEnd = a.end();
                return Dynamic(std::move(array));
            }
            default: return scalar(e);
        }
    }

    std::string_view text_;
    KeyCache keys_;
    LevelStack<Level> stack_;
};

// For text the DOM parser refused: walks it on demand, which finds where the text goes wrong and reads
// what the DOM cannot hold (integers past 64 bits, numbers beyond the double range, lone surrogate
// escapes). Open containers sit on a stack, as in DomBuilder, and nesting stops at kMaxDepth.
class Walker {
public:
    Walker(const simdjson::padded_string& text, simdjson::error_code domError) : text_(text), domError_(domError) {}

    Dynamic run() {
        od::parser parser;
        // Room for the document's own level and one past the deepest container read.
        if (auto e = parser.allocate(text_.size(), static_cast<size_t>(kMaxDepth) + 8)) fail(e);
        od::document doc;
        if (auto e = parser.iterate(text_).get(doc)) fail(e);
        doc_ = &doc;
        Dynamic result;
        od::json_type type = check(doc.type());
        if (type == od::json_type::object || type == od::json_type::array) {
            od::value root = check(doc.get_value());
            result = containers(root);
        } else {
            result = scalar(doc, type);
            if (recoveredEnd_) {
                // The document is that one value, which the walk did not consume: only whitespace may follow.
                std::string_view rest(recoveredEnd_, static_cast<size_t>(text_.data() + text_.size() - recoveredEnd_));
                if (rest.find_first_not_of(" \t\r\n") != std::string_view::npos) fail(simdjson::TRAILING_CONTENT);
                return result;
            }
        }
        const char* rest = nullptr;
        if (doc.current_location().get(rest) == simdjson::SUCCESS) fail(simdjson::TRAILING_CONTENT);
        // What the DOM parser refused was only what the walk reads, or a depth the walk holds.
        if (recoveredEnd_ || domError_ == simdjson::DEPTH_ERROR) return result;
        fail(domError_);  // the walk found nothing: report the parser's own error
    }

private:
    struct Level {
        Anon* anon = nullptr;
        Array* array = nullptr;
        od::object_iterator field, fieldEnd;
        od::array_iterator item, itemEnd;
        bool started = false;
    };

    size_t position() {
        const char* at = nullptr;
        if (doc_ && doc_->current_location().get(at) == simdjson::SUCCESS && at) return static_cast<size_t>(at - text_.data());
        return 0;
    }
    [[noreturn]] void fail(simdjson::error_code e) {
        size_t pos = position();
        // The first stage finds an unclosed string before any location exists: the quote that opens it.
        if (e == simdjson::UNCLOSED_STRING && !doc_) pos = std::min(unclosedString(text_), text_.size());
        failAt(pos, simdjson::error_message(e));
    }
    template <class T>
    T check(simdjson::simdjson_result<T>&& r) {
        T v{};
        if (auto e = std::move(r).get(v)) fail(e);
        return v;
    }
    // A value's raw token is a plain view; the document's comes as a result.
    static std::string_view token(std::string_view t) { return t; }
    std::string_view token(simdjson::simdjson_result<std::string_view>&& t) { return check(std::move(t)); }

    Dynamic containers(od::value& root) {
        Dynamic result;
        Level level;
        open(root, result, level);
        stack_.push_back(level);
        while (!stack_.empty()) {
            Level& l = stack_.back();
            // The range-for order: step past the previous child only once it has been read.
            if (l.started) l.anon ? void(++l.field) : void(++l.item);
            l.started = true;
            Anon* anon = l.anon;
            Array* array = l.array;
            String name;
            od::value child;
            if (anon) {
                if (!(l.field != l.fieldEnd)) { stack_.pop_back(); continue; }
                od::field f = check(*l.field);
                name = key(f);
                child = f.value();
            } else {
                if (!(l.item != l.itemEnd)) { stack_.pop_back(); continue; }
                child = check(*l.item);
            }
            Dynamic value;
            Level inner;
            od::json_type type = check(child.type());
            bool container = type == od::json_type::object || type == od::json_type::array;
            if (container) {
                if (stack_.size() >= static_cast<size_t>(kMaxDepth)) failDepth(position());
                open(child, value, inner);
            } else {
                value = scalar(child, type);
            }
            if (anon) anon->set(std::move(name), std::move(value));
            else array->items.push_back(std::move(value));
            if (container) stack_.push_back(inner);
        }
        return result;
    }

    void open(od::value& v, Dynamic& out, Level& level) {
        if (check(v.type()) == od::json_type::object) {
            od::object o = check(v.get_object());
            auto anon = make<Anon>();
            level.anon = anon.get();
            level.field = check(o.begin());
            level.fieldEnd = check(o.end());
            out = Dynamic(anon);
        } else {
            od::array a = check(v.get_array());
            auto array = make<Array>();
            level.array = array.get();
            level.item = check(a.begin());
            level.itemEnd = check(a.end());
            out = Dynamic(array);
        }
    }

    String key(od::field& f) {
        const char* raw = f.key().raw();
        std::string_view k;
        if (f.unescaped_key().get(k) == simdjson::SUCCESS) return String(k);
        String decoded;
        const char* end = nullptr;
        if (!unescape(raw, decoded, end)) fail(simdjson::STRING_ERROR);
        recoveredEnd_ = end;
        return decoded;
    }

    template <class V>
    Dynamic scalar(V& v, od::json_type type) {
        switch (type) {
            case od::json_type::number: {
                std::string_view raw = token(v.raw_json_token());
                od::number n;
                if (auto e = v.get_number().get(n)) {
                    size_t length = numberLength(raw);
                    if (!length) fail(e);
                    recoveredEnd_ = raw.data() + length;
                    double d = 0;
                    num::parseFloat(raw.substr(0, length), d);  // past the double range: an infinity
                    return Dynamic(d);
                }
                switch (n.get_number_type()) {
                    case od::number_type::signed_integer: return integer(n.get_int64());
                    case od::number_type::unsigned_integer: return Dynamic(static_cast<double>(n.get_uint64()));
                    default: return Dynamic(n.get_double());
                }
            }
            case od::json_type::string: {
                std::string_view raw = token(v.raw_json_token());
                std::string_view s;
                if (auto e = v.get_string().get(s)) {
                    String decoded;
                    const char* end = nullptr;
                    if (raw.empty() || raw[0] != '"' || !unescape(raw.data() + 1, decoded, end)) fail(e);
                    recoveredEnd_ = end;
                    return Dynamic(std::move(decoded));
                }
                return Dynamic(String(s));
            }
            case od::json_type::boolean: return Dynamic(check(v.get_bool()));
            case od::json_type::null:
                if (!check(v.is_null())) fail(simdjson::N_ATOM_ERROR);
                return Dynamic();
            default: break;
        }
        fail(simdjson::TAPE_ERROR);
    }

    const simdjson::padded_string& text_;
    simdjson::error_code domError_;
    od::document* doc_ = nullptr;
    const char* recoveredEnd_ = nullptr;  // past the last value read that the DOM parser refuses
    LevelStack<Level> stack_;
};

// The DOM parser is dispatched at run time to the machine's SIMD kernels; it reads every valid text
// except what Walker reads. It keeps its buffers between documents, one parser per thread.
dom::parser& domParser() {
    thread_local dom::parser parser = [] {
        dom::parser p;
        // The DOM leaves an empty innermost container out of its count: with this bound it holds no text
        // past kMaxDepth levels, and refuses text at the limit whose innermost container is not empty.
        if (p.allocate(simdjson::dom::MINIMAL_DOCUMENT_CAPACITY, static_cast<size_t>(kMaxDepth))) throw std::bad_alloc();
        return p;
    }();
    return parser;
}

simdjson::error_code readDom(std::string_view text, dom::element& root) {
    // No text holds no value; a null view's pointer must not reach the parser, which copies from it.
    if (text.empty()) return simdjson::EMPTY;
    auto e = domParser().parse(text.data(), text.size()).get(root);
    // Text within the limit that the DOM refused for its depth is left to the walk, like other text it refuses.
    if (e == simdjson::DEPTH_ERROR)
        if (size_t pos = deepPosition(text)) failDepth(pos);
    return e;
}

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
            case Dynamic::Kind::String: quote(out, v.stringView()); return;
            case Dynamic::Kind::Enum: quote(out, v.toString().view()); return;
            case Dynamic::Kind::Object: break;
        }
        if (depth >= kMaxDepth) throwValue(String("JSON value nested too deeply"));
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

}  // namespace

Dynamic parse(std::string_view text, const Source& source) {
    try {
        dom::element root;
        if (auto e = readDom(text, root)) {
            simdjson::padded_string padded(text);
            return Walker(padded, e).run();
        }
        return DomBuilder(text).build(root);
    } catch (const Fault& fault) {
        throwFault(text, fault, source);
    }
}

bool parseDom(std::string_view text, simdjson::dom::element& root, const Source& source) {
    // The DOM parser's own bound keeps what it reads within kMaxDepth levels.
    dom::element r;
    try {
        if (readDom(text, r)) return false;
    } catch (const Fault& fault) {
        throwFault(text, fault, source);
    }
    root = r;
    return true;
}

Dynamic fromDom(const simdjson::dom::element& value) {
    using T = dom::element_type;
    if (value.type() != T::OBJECT && value.type() != T::ARRAY) return scalar(value);
    try {
        return DomBuilder({}).build(value);
    } catch (const Fault& fault) {
        throwFault({}, fault, Source{});
    }
}

String stringify(const Dynamic& value, std::string_view indent) {
    Writer w{indent, {}, 0};
    w.write(value);
    return String(std::string_view(w.out));
}

}  // namespace rt::Json
