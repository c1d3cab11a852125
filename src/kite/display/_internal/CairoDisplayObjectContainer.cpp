/*
 * Draws a container and then its children in list order. The container's own part comes from its
 * cache bitmap or from the plain display-object paint; with a cache the children are not visited.
 * The mask path follows the same walk but only collects outlines.
 */
#include "kite/display/_internal/CairoDisplayObjectContainer.h"

#include "kite/display/Bitmap.h"
#include "kite/display/DisplayObjectContainer.h"
#include "kite/display/_internal/CairoBitmap.h"
#include "kite/display/_internal/CairoDisplayObject.h"
#include "kite/display/_internal/CairoGraphics.h"
#include "plat/graphics/cairo/Cairo.h"

namespace kite::display::_internal {

void CairoDisplayObjectContainer::renderDrawable(DisplayObjectContainer& container, CairoRenderer& renderer) {
    rt::Ref<DisplayObject> keep(&container);
    container.cleanupRemovedChildren_();
    if (!container.renderable_ || !(container.worldAlpha_ > 0)) return;

    renderer.updateCacheBitmap_(&container, false);
    // Fixed before the render event fires, so a listener that changes the cache cannot make the
    // children disagree with what was just painted.
    const bool fromCache = container.cacheBitmap_ && !container.isCacheBitmapRender_;
    if (fromCache) CairoBitmap::render(*container.cacheBitmap_, renderer);
    else CairoDisplayObject::render(container, renderer);
    renderer.renderEvent_(container);
    if (fromCache) return;  // the children are in the raster

    renderer.pushMaskObject_(container);
    // Listeners and draw paths may change the list: re-read its size and hold the child.
    for (size_t i = 0; i < container.children_.size(); ++i) {
        rt::Ref<DisplayObject> child = container.children_[i];
        renderer.renderDisplayObject_(*child);
        // The dirty flag is cleared only for a renderer that has a stage; other draws leave it
        // set.
        if (renderer.stage_) child->renderDirty_ = false;
    }
    if (renderer.stage_) container.renderDirty_ = false;
    renderer.popMaskObject_(container);
}

void CairoDisplayObjectContainer::renderDrawableMask(DisplayObjectContainer& container, CairoRenderer& renderer) {
    rt::Ref<DisplayObject> keep(&container);
    container.cleanupRemovedChildren_();
    if (container.graphics_ && renderer.cairo) CairoGraphics::renderMask(*container.graphics_, *renderer.cairo);
    // Indexed for the same reason as in renderDrawable: the size is read again on each turn.
    for (size_t i = 0; i < container.children_.size(); ++i) {
        rt::Ref<DisplayObject> child = container.children_[i];
        renderer.renderNestedMask_(*child);
    }
}

}  // namespace kite::display::_internal
