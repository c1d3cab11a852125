#pragma once
// The text field as far as its text engine reads it: the format new text takes and the format of the
// insertion point. The field's display, editing and drawing members join these.
#include "kite/text/TextFormat.h"

namespace kite::text {

class TextField : public rt::Object {
public:
    rt::Ref<TextFormat> defaultTextFormat_;
    rt::Ref<TextFormat> textFormat_;
};

}  // namespace kite::text
