#pragma once
// The container that can also draw: a drawing surface made on first use, button mode for the cursor
// and tab order, another sprite as its hit area, dragging, and the binding of a library symbol when it
// is made.
#include <atomic>
#include <cstdint>

#include "kite/display/DisplayObjectContainer.h"
#include "runtime/Function.h"

namespace kite::utils {
class AssetLibrary;
}

namespace kite::display {

class Timeline;

class Sprite : public DisplayObjectContainer {
public:
    Sprite();
    ~Sprite() override;
    // Completes a pending binding, else runs the class-wide construction hook once.
    void constructed_() override;

    // The hit area field: reads as the reference it holds; every assignment (in C++, or by name
    // through the property) keeps count of the sprites that have one, process-wide, so that a
    // container's hit test reads no sprite's field while no sprite has a hit area.
    class HitArea_ {
    public:
        HitArea_() = default;
        HitArea_(const HitArea_&) = delete;
        ~HitArea_() {
            if (v_) withHitArea_.fetch_sub(1, std::memory_order_relaxed);
        }
        HitArea_& operator=(const HitArea_& other) { return *this = other.v_; }
        HitArea_& operator=(rt::Ref<Sprite> v) {
            int64_t delta = int64_t(bool(v)) - int64_t(bool(v_));
            if (delta) withHitArea_.fetch_add(delta, std::memory_order_relaxed);
            v_ = std::move(v);  // may free the old area, which counts itself out
            return *this;
        }
        operator const rt::Ref<Sprite>&() const noexcept { return v_; }  // NOLINT: reads as the value
        const rt::Ref<Sprite>& value() const noexcept { return v_; }
        Sprite* operator->() const noexcept { return v_.get(); }
        Sprite& operator*() const noexcept { return *v_; }
        Sprite* get() const noexcept { return v_.get(); }
        explicit operator bool() const noexcept { return static_cast<bool>(v_); }

    private:
        rt::Ref<Sprite> v_;
    };
    // Whether any sprite has a hit area; relaxed: sprites are tested on the thread that sets them.
    static bool anyHitArea_() noexcept { return withHitArea_.load(std::memory_order_relaxed) != 0; }

    HitArea_ hitArea;  // first: a container's hit test reads it of sprites it passes while any has one
    bool buttonMode_ = false;
    rt::Ref<DisplayObject> dropTarget;
    bool useHandCursor = true;
    rt::String pendingBindClassName_;
    rt::Ref<utils::AssetLibrary> pendingBindLibrary_;

    // Run once, with the sprite, by the next sprite made; null when none waits.
    static rt::Ref<rt::Function> constructor_;

    // A new sprite given the first frame of the timeline's content.
    static rt::Ref<Sprite> fromTimeline(const rt::Ref<Timeline>& timeline);

    bool get_buttonMode() const { return buttonMode_; }
    virtual bool set_buttonMode(bool value);
    Graphics& get_graphics();
    bool get_tabEnabled() override;
    rt::String getCursor_() override;
    void startDrag(bool lockCenter = false, const geom::Rectangle* bounds = nullptr);
    void stopDrag();
    void bind_(const rt::Ref<utils::AssetLibrary>& library, const rt::String& className);

    bool hitTest_(double x, double y, bool shapeFlag, std::vector<rt::Ref<DisplayObject>>* stack,
                  bool interactiveOnly, DisplayObject* hitObject) override;
    bool hitTestHitArea_(double x, double y, bool shapeFlag, std::vector<rt::Ref<DisplayObject>>* stack,
                         bool interactiveOnly, DisplayObject* hitObject);
    bool hitTestMask_(double x, double y) override;

    static void registerClass();

private:
    static inline std::atomic<int64_t> withHitArea_{0};
    bool constructedDone_ = false;  // constructed_ has run
};

}  // namespace kite::display
