#pragma once
// The base of the display filters, as far as the display list needs it: a copy with the same settings,
// the pixels the filter draws beyond an object's edges, and the flag that asks for a redraw.
#include <cstdint>

#include "runtime/Object.h"

namespace kite::filters {

class BitmapFilter : public rt::Object {
public:
    int32_t bottomExtension_ = 0;
    int32_t leftExtension_ = 0;
    int32_t rightExtension_ = 0;
    int32_t topExtension_ = 0;
    bool renderDirty_ = false;

    // A new filter with the same settings.
    virtual rt::Ref<BitmapFilter> clone() const;

    static void registerClass();
};

}  // namespace kite::filters
