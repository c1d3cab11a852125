#pragma once
// The base of every bitmap filter: the state its drivers read (how far the output reaches beyond the
// source on each side, how many GPU passes it takes, which buffers it needs, whether it changed since it
// last ran) and its two forms: applyFilter_ computes the result on the CPU, initShader_ prepares the
// shader of one GPU pass. This base adds no pass, reaches nowhere and leaves the source as it is.
#include <cstdint>
#include <optional>

#include "kite/display/BitmapData.h"
#include "kite/display/BlendMode.h"
#include "kite/display/Shader.h"

namespace kite::filters {

class BitmapFilter : public rt::Object {
public:
    BitmapFilter() = default;

    int32_t bottomExtension_ = 0;
    int32_t leftExtension_ = 0;
    bool needSecondBitmapData_ = true;
    int32_t numShaderPasses_ = 0;
    bool preserveObject_ = false;
    bool renderDirty_ = false;
    int32_t rightExtension_ = 0;
    std::optional<display::BlendMode> shaderBlendMode_ = display::BlendMode::NORMAL;
    bool smooth_ = true;
    int32_t topExtension_ = 0;

    // A new filter of the same class with the same public parameters.
    virtual rt::Ref<BitmapFilter> clone() const;
    // The CPU form: filters sourceRect of the source into the destination at destPoint and returns the
    // bitmap that holds the result (the destination, or the source when nothing was drawn).
    virtual rt::Ref<display::BitmapData> applyFilter_(const rt::Ref<display::BitmapData>& destBitmapData,
                                                      const rt::Ref<display::BitmapData>& sourceBitmapData,
                                                      const geom::Rectangle& sourceRect,
                                                      const geom::Point& destPoint);
    // The GPU form: the shared shader of pass `pass` with its uniforms set, or null. `sourceBitmapData` is
    // the unfiltered raster when the filter preserves the object. Valid until the next call of any filter.
    virtual rt::Ref<display::Shader> initShader_(rt::Object* renderer, int32_t pass,
                                                 const rt::Ref<display::BitmapData>& sourceBitmapData);
    // Whether GPU pass `pass` can change the raster it reads. A driver skips a pass that cannot, so that
    // the work stays within what the filter can show; the passes and their count stay as they are.
    virtual bool shaderPassShows_(int32_t pass) const;

    static void registerClass();
};

}  // namespace kite::filters
