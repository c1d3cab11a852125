#pragma once
// A path record: a path of steps, a triangle mesh or a quad list.
#include "kite/display/IGraphicsData.h"

namespace kite::display {

class IGraphicsPath : public IGraphicsData {
public:
    static void registerClass();

protected:
    explicit IGraphicsPath(int32_t dataType) : IGraphicsData(dataType) {}
};

}  // namespace kite::display
