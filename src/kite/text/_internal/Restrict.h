#pragma once
// The restrict filter of input text fields: a restrict string names the characters that typing and
// pasting may insert ("a-z0-9", "^0-9" for everything but digits, "A-Z^Q" for capitals but Q) and is
// compiled into one expression that matches every character that is not allowed.
//
// The text engine keeps the string and its compiled form and calls these:
//   set_restrict(v)     -> setRestrict(restrict, restrictRegexp_, v)
//   createRestrictRegexp -> createRestrictRegexp(r)
//   restrictText(v)     -> restrictText(restrictRegexp_.get(), v)
#include <string>
#include <string_view>

#include "runtime/Regex.h"
#include "runtime/String.h"

namespace kite::text::_internal {

// The expression matching every character that `restrict` does not allow. A string that does not
// compile (a trailing backslash, a reversed range) logs one warning naming it and gives an expression
// that matches every character, so a broken restriction refuses everything instead of nothing.
rt::Ref<rt::Regex> createRestrictRegexp(const rt::String& restrict);

// Stores `value` in `stored` and recompiles `compiled` when the value differs (null-aware); null or
// empty leaves no expression. Returns the stored value.
rt::String setRestrict(rt::String& stored, rt::Ref<rt::Regex>& compiled, const rt::String& value);

// `value` without the characters `compiled` matches; unchanged when either is null.
rt::String restrictText(rt::Regex* compiled, const rt::String& value);
std::u16string restrictText(rt::Regex* compiled, std::u16string_view value);

}  // namespace kite::text::_internal
