#pragma once
// The event through which a display object draws itself: the renderer, the object's rendering
// matrix and colour transform, and the renderer's smoothing flag. The matrix and colour transform
// belong to the event; the renderer overwrites them before each dispatch.
#include <memory>

#include "kite/events/Event.h"

namespace kite::geom {
class Matrix;
class ColorTransform;
}  // namespace kite::geom

namespace kite::events {

class RenderEvent : public Event {
public:
    static const rt::String CLEAR_DOM, RENDER_CAIRO, RENDER_CANVAS, RENDER_DOM, RENDER_OPENGL;

    explicit RenderEvent(rt::String type, bool bubbles = false, bool cancelable = false,
                         std::shared_ptr<geom::Matrix> objectMatrix = nullptr,
                         std::shared_ptr<geom::ColorTransform> objectColorTransform = nullptr,
                         bool allowSmoothing = true)
        : Event(std::move(type), bubbles, cancelable), objectMatrix(std::move(objectMatrix)),
          objectColorTransform(std::move(objectColorTransform)), allowSmoothing(allowSmoothing) {}

    std::shared_ptr<geom::Matrix> objectMatrix;
    std::shared_ptr<geom::ColorTransform> objectColorTransform;
    bool allowSmoothing;
    rt::Ref<rt::Object> renderer;  // the DisplayObjectRenderer that dispatched the event

    // A copy with copies of the matrix and colour transform (a null one stays null) and no renderer.
    rt::Ref<Event> clone() const override;
    void init_() override;
    rt::String toString() const override;
    // By name the matrix and colour transform travel as boxed copies (null for none).
    rt::Dynamic get_objectMatrix_() const;
    rt::Dynamic set_objectMatrix_(rt::Dynamic value);
    rt::Dynamic get_objectColorTransform_() const;
    rt::Dynamic set_objectColorTransform_(rt::Dynamic value);
    static void registerClass();
};

}  // namespace kite::events
