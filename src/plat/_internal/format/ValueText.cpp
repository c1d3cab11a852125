/*
 * Turns dynamic values into a compact letter-prefixed text and back with two small recursive
 * walkers, one that writes and one that parses. Each is driven by a single value method that picks
 * a branch by kind or by letter and is called again for whatever an array or object contains. Each
 * side builds its own string table as it goes, and a repeated string is carried only as an index
 * into it, so both must meet the strings in the same order. The public entry points make a fresh
 * walker for each call, so no state passes from one text to the next.
 */
#include "plat/_internal/format/ValueText.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "plat/net/_internal/UrlEncode.h"
#include "runtime/Anon.h"
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Function.h"
#include "runtime/Number.h"
#include "runtime/Thrown.h"

namespace plat::_internal::format {

namespace {

// Appends to one buffer in a single pass. The array [5, null, null, "ab", "ab"] becomes
// "ai5u2y2:abR0h".
class Writer {
public:
    std::string out;

    void value(const rt::Dynamic& v) {
        switch (v.kind()) {
            case rt::Dynamic::Kind::Null: out += 'n'; return;
            case rt::Dynamic::Kind::Bool: out += v.asBool() ? 't' : 'f'; return;
            case rt::Dynamic::Kind::Int:
                // Zero takes one character instead of the two of "i0"; the reader accepts both.
                if (v.asInt() == 0) out += 'z';
                else out += 'i' + rt::num::toText(v.asInt());
                return;
            case rt::Dynamic::Kind::Double: number(v.asDouble()); return;
            case rt::Dynamic::Kind::String: string(v.asString()); return;
            default: break;
        }
        if (v.asFunction()) rt::throwValue(rt::String("Cannot serialize function"));
        if (rt::Array* a = v.asArray()) return array(*a);
        if (rt::Anon* o = v.asAnon()) return object(*o);
        // Asset lists hold nothing else; refusing keeps a value from being written wrongly.
        rt::throwValue(rt::String("Cannot serialize " + v.toString().str()));
    }

private:
    std::unordered_map<std::string, int32_t> table_;

    // NaN, the one value that differs from itself, and the infinities get letters of their own,
    // because the reader's decimal run accepts no words.
    void number(double d) {
        if (d != d) out += 'k';
        else if (d == -HUGE_VAL) out += 'm';
        else if (d == HUGE_VAL) out += 'p';
        else out += 'd' + rt::num::toText(d);
    }
    void string(const rt::String& s) {
        std::string key = s.str();
        auto it = table_.find(key);
        if (it != table_.end()) {
            out += 'R' + rt::num::toText(it->second);
            return;
        }
        // The size is taken before the insertion, so the first string gets index 0 and the next 1.
        // The key is the text before encoding.
        table_.emplace(key, static_cast<int32_t>(table_.size()));
        std::string enc = net::_internal::urlEncode(key);
        // The length counts encoded characters, so a character written as %C3%A9 counts as 6 and
        // the reader finds the end without decoding.
        out += 'y' + std::to_string(enc.size()) + ':' + enc;
    }
    void array(const rt::Array& a) {
        out += 'a';
        int32_t nulls = 0;
        // Writes the nulls counted so far: nothing for none, "n" for one, a single "u" run for
        // more.
        auto flush = [&] {
            if (nulls == 1) out += 'n';
            else if (nulls > 1) out += 'u' + rt::num::toText(nulls);
            nulls = 0;
        };
        for (int32_t i = 0; i < a.length(); ++i) {
            rt::Dynamic e = a.get(i);
            if (e.isNull()) {
                ++nulls;
                continue;
            }
            flush();
            value(e);
        }
        // Without this flush, nulls at the end would be lost and the array would come back
        // shorter.
        flush();
        out += 'h';
    }
    void object(const rt::Anon& o) {
        out += 'o';
        for (const auto& f : o.fields()) {
            // Names share the string table with values, so objects with the same fields spell each
            // name out once.
            string(f.name);
            value(f.value);
        }
        out += 'g';
    }
};

// Deep enough for any asset list; bounds the reader's stack on hostile input.
constexpr int kMaxDepth = 512;
// Bounds the memory a "u" run can ask for.
constexpr int64_t kMaxNullRun = int64_t{1} << 24;

// Recursive descent over the text. pos_ is the next unread unit, and each parsing method leaves it
// just behind what it consumed.
class Reader {
public:
    explicit Reader(std::u16string text) : s_(std::move(text)) {}

    // `depth` is the number of arrays and objects already open around this value.
    rt::Dynamic value(int depth) {
        size_t at = pos_;
        if (pos_ >= s_.size()) invalidChar(at);
        char16_t c = s_[pos_++];
        switch (c) {
            case 'n': return {};
            case 't': return true;
            case 'f': return false;
            case 'z': return 0;
            case 'i': return rt::num::wrapToInt32(static_cast<double>(digits()));
            case 'd': return decimal();
            case 'k': return std::nan("");
            case 'm': return -HUGE_VAL;
            case 'p': return HUGE_VAL;
            case 'y': return string();
            case 'R': {
                int64_t i = digits();
                // Only strings already read can be referred to; an index equal to the table's size
                // is refused too.
                if (i < 0 || i >= static_cast<int64_t>(table_.size()))
                    rt::throwValue(rt::String("Invalid string reference"));
                return table_[static_cast<size_t>(i)];
            }
            case 'a': return array(at, depth + 1);
            case 'o': return object(at, depth + 1);
            default: invalidChar(at);
        }
    }

private:
    std::u16string s_;
    size_t pos_ = 0;
    std::vector<rt::String> table_;

    [[noreturn]] void invalidChar(size_t at) const {
        // At the end of the text there is no character to show, so the message names only the
        // position.
        std::string ch = at < s_.size() ? rt::String::fromCharCode(s_[at]).str() : std::string();
        rt::throwValue(rt::String("Invalid char " + ch + " at position " + std::to_string(at)));
    }
    // An optional "-" then decimal digits; saturates far beyond any valid count.
    int64_t digits() {
        bool negative = pos_ < s_.size() && s_[pos_] == '-';
        if (negative) ++pos_;
        int64_t n = 0;
        while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') {
            // Digits past 2^53 are consumed but no longer added, so n stays below about 10 * 2^53
            // and fits in 64 bits.
            if (n < (int64_t{1} << 53)) n = n * 10 + (s_[pos_] - '0');
            ++pos_;
        }
        return negative ? -n : n;
    }
    rt::Dynamic decimal() {
        std::string run;
        while (pos_ < s_.size()) {
            char16_t c = s_[pos_];
            // No value letter and neither closing letter, "h" or "g", is in this set, so the run
            // ends where the next item begins.
            if (!((c >= '0' && c <= '9') || c == '+' || c == ',' || c == '-' || c == '.' || c == '/' || c == 'E' ||
                  c == 'e'))
                break;
            run += static_cast<char>(c);
            ++pos_;
        }
        double d = std::nan("");
        rt::num::parseFloat(run, d);
        return d;
    }
    rt::Dynamic string() {
        int64_t len = digits();
        // The position is tested before the subtraction, which would otherwise wrap around at the
        // end of the text.
        if (len < 0 || pos_ >= s_.size() || s_[pos_] != ':' ||
            static_cast<int64_t>(s_.size() - pos_ - 1) < len)
            rt::throwValue(rt::String("Invalid string length"));
        ++pos_;
        size_t end = pos_ + static_cast<size_t>(len);
        std::string bytes;
        for (size_t i = pos_; i < end; ++i) {
            char16_t c = s_[i];
            if (c == '+') bytes += ' ';
            else if (c == '%' && end - i > 2) {
                // Taken only when both hex digits lie within the stated length; a "%" closer to
                // the end is copied as it stands.
                bytes += static_cast<char>(hex(s_[i + 1]) * 16 + hex(s_[i + 2]));
                i += 2;
            } else bytes += c > 127 ? '?' : static_cast<char>(c);
        }
        pos_ = end;
        // Invalid UTF-8 becomes replacement characters in the string.
        table_.emplace_back(bytes);
        return table_.back();
    }
    static int hex(char16_t c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return 0;
    }
    rt::Dynamic array(size_t at, int depth) {
        // The outermost container has depth 1, so 512 nested levels are accepted and the 513th is
        // refused at its opening letter.
        if (depth > kMaxDepth) invalidChar(at);
        auto a = rt::make<rt::Array>();
        while (true) {
            if (pos_ < s_.size() && s_[pos_] == 'h') {
                ++pos_;
                break;
            }
            // A null run has meaning only between array elements, so it is handled here and not in
            // value(). A text that ends early falls through to value(), which throws.
            if (pos_ < s_.size() && s_[pos_] == 'u') {
                size_t u = pos_++;
                int64_t k = digits();
                // The sign is tested before the conversion to unsigned. The limit applies to the
                // length after the run, so several runs cannot add up past it.
                if (k < 0 || k > kMaxNullRun || a->items.size() + static_cast<size_t>(k) > kMaxNullRun)
                    invalidChar(u);
                a->items.resize(a->items.size() + static_cast<size_t>(k));
                continue;
            }
            a->push(value(depth));
        }
        return rt::Dynamic(a);
    }
    rt::Dynamic object(size_t at, int depth) {
        if (depth > kMaxDepth) invalidChar(at);
        auto o = rt::make<rt::Anon>();
        while (true) {
            if (pos_ >= s_.size()) rt::throwValue(rt::String("Invalid object"));
            if (s_[pos_] == 'g') {
                ++pos_;
                break;
            }
            // A key may be spelled out or be a reference to an earlier string, so it is read as an
            // ordinary value and its kind is checked afterwards.
            rt::Dynamic key = value(depth);
            if (!key.isString()) rt::throwValue(rt::String("Invalid object key"));
            o->set(key.asString(), value(depth));
        }
        return rt::Dynamic(o);
    }
};

}  // namespace

rt::String ValueText::write(const rt::Dynamic& value) {
    Writer w;
    w.value(value);
    return rt::String(w.out);
}

rt::Dynamic ValueText::read(const rt::String& text) {
    Reader r(text.toUtf16());
    return r.value(0);
}

void ValueText::registerClass() {
    rt::ClassBuilder<ValueText>("plat._internal.format.ValueText")
        .staticMethod("write", &ValueText::write)
        .staticMethod("read", &ValueText::read);
}

}  // namespace plat::_internal::format
