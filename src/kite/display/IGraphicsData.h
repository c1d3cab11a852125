#pragma once
// A drawing-data record: one step of a drawing as a plain object (a fill, a stroke, a path, a mesh, the
// end of a fill). Its data-type code names its class: 0 stroke, 1 solid fill, 2 gradient fill, 3 path,
// 4 bitmap fill, 5 end of fill, 6 quad path, 7 triangle path, 8 shader fill.
#include <cstdint>

#include "runtime/Object.h"

namespace kite::display {

class IGraphicsData : public rt::Object {
public:
    int32_t graphicsDataType_ = -1;

    static void registerClass();

protected:
    explicit IGraphicsData(int32_t dataType) : graphicsDataType_(dataType) {}
};

}  // namespace kite::display
