#pragma once
// The base of the display list's renderers, as far as the stage drives it: the state a renderer draws
// under (smoothing, pixel ratio, world transform, its stage and kind) and the three operations of a frame.
#include <cstdint>

#include "kite/events/EventDispatcher.h"
#include "kite/geom/Matrix.h"

namespace kite::display {

class IBitmapDrawable;
class Stage;

class DisplayObjectRenderer : public events::EventDispatcher {
public:
    DisplayObjectRenderer();
    ~DisplayObjectRenderer() override;

    bool allowSmoothing_ = true;
    bool cleared_ = false;
    rt::Ref<rt::Object> context_;
    double pixelRatio_ = 1;
    Stage* stage_ = nullptr;  // not owned: the stage owns its renderer
    rt::String type_;
    // Applied after every object's render transform; null is the identity. The stage points it at its
    // own display matrix.
    geom::Matrix* worldTransform_ = nullptr;

    // Prepares the target for a new frame.
    virtual void clear_() {}
    // Draws the tree; here only what a drawn frame leaves behind: render flags clear, removed children
    // let go.
    virtual void render_(IBitmapDrawable& object);
    virtual void resize_(int32_t width, int32_t height);

    static void registerClass();
};

}  // namespace kite::display
