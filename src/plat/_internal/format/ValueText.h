#pragma once
// The compact value text format of asset lists: a prefix notation in which every value starts with
// one letter, strings are percent-encoded and a repeated string is written as a reference into a
// per-text string table. Only what asset lists hold is written and read: null, booleans, numbers,
// strings, arrays and anonymous objects.
#include "runtime/Dynamic.h"
#include "runtime/String.h"

namespace plat::_internal::format {

class ValueText {
public:
    // Throws "Cannot serialize function" for a function anywhere in the value.
    static rt::String write(const rt::Dynamic& value);
    // The first complete value of the text; throws the reader's message (a string) on bad input.
    static rt::Dynamic read(const rt::String& text);

    static void registerClass();
};

}  // namespace plat::_internal::format
