/*
 * Grows the array on writes past its end and renders its items as text.
 */
#include "runtime/Array.h"

namespace rt {

void Array::set(int32_t i, Dynamic v) {
    if (i < 0) return;
    if (i >= length()) items.resize(static_cast<size_t>(i) + 1);
    items[i] = std::move(v);
}

String Array::toString() const {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        // No space follows the comma: "[1,2]".
        if (i) out += ',';
        out += items[i].toString().view();
    }
    out += ']';
    return String(std::string_view(out));
}

}  // namespace rt
