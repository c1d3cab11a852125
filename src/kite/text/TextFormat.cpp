/*
 * Copies and merges text formats and keeps a cached text key beside their fields. The key is built
 * from font, size, bold and italic; merge_ refreshes it at its end, and cloning refreshes the
 * source's key and hands it to the copy. Writing one of those four fields directly leaves
 * cacheKey_ as it was, so code that changes a field must call toCacheKey_ before it relies on the
 * key. The registration at the end makes the fields and methods reachable by name.
 */
#include "kite/text/TextFormat.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"

namespace kite::text {

TextFormat::TextFormat(rt::String font, std::optional<int32_t> size, std::optional<int32_t> color,
                       std::optional<bool> bold, std::optional<bool> italic, std::optional<bool> underline,
                       rt::String url, rt::String target, std::optional<int32_t> align,
                       std::optional<int32_t> leftMargin, std::optional<int32_t> rightMargin,
                       std::optional<int32_t> indent, std::optional<int32_t> leading)
    : align(align),
      bold(bold),
      color(color),
      font(std::move(font)),
      indent(indent),
      italic(italic),
      leading(leading),
      leftMargin(leftMargin),
      rightMargin(rightMargin),
      size(size),
      target(std::move(target)),
      underline(underline),
      url(std::move(url)) {}

rt::Ref<TextFormat> TextFormat::clone() {
    auto copy = rt::make<TextFormat>();
    copy->assignClone_(*this);
    return copy;
}

// Unlike merge_, this assigns unset fields too, so a value already held here is cleared when the
// source has none. The source is not const because asking for its key may rewrite its cacheKey_. A
// field added to the class must be added here as well, or clones lose it.
void TextFormat::assignClone_(TextFormat& source, bool sourceKeyCurrent) {
    align = source.align;
    blockIndent = source.blockIndent;
    bold = source.bold;
    bullet = source.bullet;
    color = source.color;
    font = source.font;
    indent = source.indent;
    italic = source.italic;
    kerning = source.kerning;
    leading = source.leading;
    leftMargin = source.leftMargin;
    letterSpacing = source.letterSpacing;
    rightMargin = source.rightMargin;
    size = source.size;
    tabStops = source.tabStops;
    target = source.target;
    underline = source.underline;
    url = source.url;
    ascent_ = source.ascent_;
    descent_ = source.descent_;
    // Passing true for a source whose key is stale copies the stale key, and it stays until
    // toCacheKey_ runs on this format.
    cacheKey_ = sourceKeyCurrent ? source.cacheKey_ : source.toCacheKey_();
}

namespace {

template <class T>
void copyIfSet(T& to, const T& from) {
    // The test is for presence, not truth: a bold that is set to false, or a size set to 0, still
    // overwrites.
    if (from) to = from;
}
// Strings need this overload because being set means not being null; an empty string that is not
// null overwrites too.
void copyIfSet(rt::String& to, const rt::String& from) {
    if (!from.isNull()) to = from;
}

// The views point at string literals, so they stay valid after the return.
std::string_view keyPart(const std::optional<bool>& b) { return b ? (*b ? "true" : "false") : "null"; }

}  // namespace

// With size 12 and bold true here, merging a format with size unset and bold false gives size 12
// and bold false. A merge can therefore change a field but not unset it.
void TextFormat::merge_(const TextFormat* f) {
    if (!f) return;
    copyIfSet(font, f->font);
    copyIfSet(size, f->size);
    copyIfSet(color, f->color);
    copyIfSet(bold, f->bold);
    copyIfSet(italic, f->italic);
    copyIfSet(underline, f->underline);
    copyIfSet(url, f->url);
    copyIfSet(target, f->target);
    copyIfSet(align, f->align);
    copyIfSet(leftMargin, f->leftMargin);
    copyIfSet(rightMargin, f->rightMargin);
    copyIfSet(indent, f->indent);
    copyIfSet(leading, f->leading);
    copyIfSet(blockIndent, f->blockIndent);
    copyIfSet(bullet, f->bullet);
    copyIfSet(kerning, f->kerning);
    copyIfSet(letterSpacing, f->letterSpacing);
    copyIfSet(tabStops, f->tabStops);
    copyIfSet(ascent_, f->ascent_);
    copyIfSet(descent_, f->descent_);
    toCacheKey_();
}

// Font "Arial", size 12, bold true and italic unset give "Arial12truenull".
rt::String TextFormat::toCacheKey_() {
    // The key is written on the stack when it fits (a font name of up to 43 bytes), so that asking
    // again for an unchanged key allocates nothing.
    const std::string_view fontPart = font.isNull() ? std::string_view("null") : font.view();
    auto write = [&](char* out) {
        char* p = std::copy(fontPart.begin(), fontPart.end(), out);
        // The longest int32_t text, "-2147483648", has 11 characters, so to_chars has room for
        // each value and its error code need not be read.
        if (size) p = std::to_chars(p, p + 11, *size).ptr;
        else p = std::copy_n("null", 4, p);
        for (const std::optional<bool>* flag : {&bold, &italic}) {
            std::string_view part = keyPart(*flag);
            p = std::copy(part.begin(), part.end(), p);
        }
        return static_cast<size_t>(p - out);
    };
    // These are 21 bytes, so a 43-byte font name fills the 64 bytes exactly and a 44-byte one
    // moves to the heap. A part added to the key must be counted here, or write runs past the
    // buffer.
    constexpr size_t kRest = 11 + 5 + 5;  // the size and the two flags at their longest
    char stack[64];
    std::string heap;
    char* buffer = stack;
    if (fontPart.size() + kRest > sizeof stack) {
        heap.resize(fontPart.size() + kRest);
        buffer = heap.data();
    }
    // The view points into a local buffer, so the text must be copied into cacheKey_ before the
    // function returns.
    const std::string_view key(buffer, write(buffer));
    // Most keys are asked again of a format that has not changed (each clone asks its source): the text
    // kept is then the same, and is kept without making it again.
    if (cacheKey_.isNull() || cacheKey_.view() != key) cacheKey_ = rt::String(key);
    return cacheKey_;
}

void TextFormat::registerClass() {
    // The constructor's type list follows the parameter order of the C++ constructor, not the
    // alphabetical order of the fields.
    rt::ClassBuilder<TextFormat>("kite.text.TextFormat")
        .constructor<rt::String, std::optional<int32_t>, std::optional<int32_t>, std::optional<bool>,
                     std::optional<bool>, std::optional<bool>, rt::String, rt::String, std::optional<int32_t>,
                     std::optional<int32_t>, std::optional<int32_t>, std::optional<int32_t>, std::optional<int32_t>>()
        .field("align", &TextFormat::align)
        .field("blockIndent", &TextFormat::blockIndent)
        .field("bold", &TextFormat::bold)
        .field("bullet", &TextFormat::bullet)
        .field("color", &TextFormat::color)
        .field("font", &TextFormat::font)
        .field("indent", &TextFormat::indent)
        .field("italic", &TextFormat::italic)
        .field("kerning", &TextFormat::kerning)
        .field("leading", &TextFormat::leading)
        .field("leftMargin", &TextFormat::leftMargin)
        .field("letterSpacing", &TextFormat::letterSpacing)
        .field("rightMargin", &TextFormat::rightMargin)
        .field("size", &TextFormat::size)
        .field("tabStops", &TextFormat::tabStops)
        .field("target", &TextFormat::target)
        .field("underline", &TextFormat::underline)
        .field("url", &TextFormat::url)
        .field("__ascent", &TextFormat::ascent_)
        .field("__descent", &TextFormat::descent_)
        .field("__cacheKey", &TextFormat::cacheKey_)
        .method("clone", &TextFormat::clone)
        .method("__merge", &TextFormat::merge_)
        .method("__toCacheKey", &TextFormat::toCacheKey_);
}

}  // namespace kite::text
