#pragma once
// The base of every display event: its type name, the bubbling and cancel flags, the phase and the
// targets of the dispatch, and the three flags that listeners set to stop it or cancel its default.
#include <initializer_list>
#include <string_view>

#include "runtime/Dynamic.h"

namespace kite::events {

class Event : public rt::Object {
public:
    static const rt::String ACTIVATE, ADDED, ADDED_TO_STAGE, CANCEL, CHANGE, CLEAR, CLOSE, COMPLETE, CONNECT,
        CONTEXT3D_CREATE, COPY, CUT, DEACTIVATE, ENTER_FRAME, EXIT_FRAME, FRAME_CONSTRUCTED, FRAME_LABEL,
        FULLSCREEN, ID3, INIT, MOUSE_LEAVE, OPEN, PASTE, REMOVED, REMOVED_FROM_STAGE, RENDER, RESIZE, SCROLL,
        SELECT, SELECT_ALL, SOUND_COMPLETE, TAB_CHILDREN_CHANGE, TAB_ENABLED_CHANGE, TAB_INDEX_CHANGE,
        TEXTURE_READY, UNLOAD;

    explicit Event(rt::String type, bool bubbles = false, bool cancelable = false);

    bool bubbles;
    bool cancelable;
    // Who dispatches and who listens: both held weakly, so that an object's own event makes no cycle.
    rt::WeakRef<rt::Object> currentTarget;
    int32_t eventPhase = 2;  // 1 capturing, 2 at the target, 3 bubbling
    rt::WeakRef<rt::Object> target;
    rt::String type;
    bool isCanceled_ = false;
    bool isCanceledNow_ = false;
    bool preventDefault_ = false;

    rt::Ref<rt::Object> get_target() const { return target.lock(); }
    void set_target(const rt::Ref<rt::Object>& t) { target = rt::WeakRef<rt::Object>(t.get()); }
    rt::Ref<rt::Object> get_currentTarget() const { return currentTarget.lock(); }
    void set_currentTarget(const rt::Ref<rt::Object>& t) { currentTarget = rt::WeakRef<rt::Object>(t.get()); }

    virtual rt::Ref<Event> clone() const;
    virtual void init_();

    // The string form for className and those of the names that are not null, in order.
    rt::String formatToString(const rt::String& className, const rt::String& p1 = {}, const rt::String& p2 = {},
                              const rt::String& p3 = {}, const rt::String& p4 = {},
                              const rt::String& p5 = {}) const;
    bool isDefaultPrevented() const { return preventDefault_; }
    void preventDefault() {
        if (cancelable) preventDefault_ = true;
    }
    void stopImmediatePropagation() {
        isCanceled_ = true;
        isCanceledNow_ = true;
    }
    void stopPropagation() { isCanceled_ = true; }
    rt::String toString() const override;

    // "[" className, then " name=value" for each name, the value read as a stored field by name (a
    // name that is no field reads null; strings in double quotes), then "]".
    rt::String formatToString_(std::string_view className, std::initializer_list<std::string_view> parameters) const;
    rt::String formatToString_(std::string_view className, const std::vector<rt::String>& parameters) const;

    // The stored field of that name through the class's reflection table; null when there is none.
    rt::Dynamic storedField_(std::string_view name) const;

    static void registerClass();

protected:
    // What every clone copies besides the constructor's values.
    void copyDispatchState_(Event& to) const;
};

}  // namespace kite::events
