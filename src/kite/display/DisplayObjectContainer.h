#pragma once
// The interactive object that holds an ordered list of children and so builds the display tree: adding,
// removing and reordering children with the events that announce it, and the recursive passes,
// bounds and hit tests over the subtree.
#include "kite/display/InteractiveObject.h"
#include "kite/utils/_internal/ChildContainer.h"

namespace kite::display {

class DisplayObjectContainer : public InteractiveObject, public utils::_internal::ChildContainer {
public:
    DisplayObjectContainer();
    ~DisplayObjectContainer() override;

    // The child list is the display object's children_, in its hot part.
    bool mouseChildren = true;
    ChildList removedChildren_;   // removed since the last draw or clean-up, each once
    bool tabChildren_ = true;

    virtual rt::Ref<DisplayObject> addChild(const rt::Ref<DisplayObject>& child);
    virtual rt::Ref<DisplayObject> addChildAt(const rt::Ref<DisplayObject>& child, int32_t index);
    virtual rt::Ref<DisplayObject> removeChild(const rt::Ref<DisplayObject>& child);
    virtual rt::Ref<DisplayObject> removeChildAt(int32_t index);
    virtual void setChildIndex(const rt::Ref<DisplayObject>& child, int32_t index);
    void removeChildren(int32_t beginIndex = 0, int32_t endIndex = 0x7FFFFFFF);
    void swapChildren(const rt::Ref<DisplayObject>& child1, const rt::Ref<DisplayObject>& child2);
    void swapChildrenAt(int32_t index1, int32_t index2);
    rt::Ref<DisplayObject> getChildAt(int32_t index) const;
    rt::Ref<DisplayObject> getChildByName(const rt::String& name) const;
    int32_t getChildIndex(const DisplayObject* child) const;
    bool contains(const DisplayObject* child) const;
    rt::Ref<DisplayObject> resolve(const rt::String& name) const { return getChildByName(name); }
    int32_t get_numChildren() const { return static_cast<int32_t>(children_.size()); }
    bool get_tabChildren() const { return tabChildren_; }
    bool set_tabChildren(bool value);
    // The objects with drawn content under the point, topmost last.
    std::vector<rt::Ref<DisplayObject>> getObjectsUnderPoint(const geom::Point& point);
    bool areInaccessibleObjectsUnderPoint(const geom::Point&) const { return false; }
    void stopAllMovieClips() { stopAllMovieClips_(); }
    void cleanupRemovedChildren_();
    // Replaces the child list as a by-name write of the list does: no event, but every entry is checked
    // as addChildAt checks it (nothing changes on an error), an entry of another container leaves that
    // one, the entries that left lose their parent and stage, the new ones gain them, and everything is
    // marked as the membership operations mark it.
    void setChildren_(const ChildList& list);

    void cleanup_() override;
    void dispatchChildren_(events::Event& event) override;
    void enterFrame_(int32_t deltaTime) override;
    void getBounds_(geom::Rectangle& rect, const geom::Matrix& matrix) override;
    void getFilterBounds_(geom::Rectangle& rect, const geom::Matrix& matrix) override;
    void getRenderBounds_(geom::Rectangle& rect, const geom::Matrix& matrix) override;
    bool hitTest_(double x, double y, bool shapeFlag, std::vector<rt::Ref<DisplayObject>>* stack,
                  bool interactiveOnly, DisplayObject* hitObject) override;
    bool hitTestMask_(double x, double y) override;
    void readGraphicsData_(rt::Array& graphicsData, bool recurse) override;
    void setStageReference_(Stage* stage) override;
    void stopAllMovieClips_() override;
    void update_(bool transformOnly, bool updateChildren) override;
    void tabTest_(std::vector<rt::Ref<InteractiveObject>>& stack) override;

    int32_t numChildren_() const override { return get_numChildren(); }
    rt::Ref<rt::Object> childAt_(int32_t index) const override;
    rt::Ref<rt::Object> childByName_(const rt::String& name) const override;
    rt::String childName_(int32_t index) const override;

    static void registerClass();

protected:
    // Whether the scroll rectangle holds the stage point, mapped through the render transform.
    bool scrollRectContains_(double x, double y);

private:
    // Counts a child whose subtree gained (+1) or lost (-1) its frame step, passing the change up the
    // chain of parents for as long as a container's own answer flips.
    void countFrameStep_(int32_t delta);
    // Takes the child out of the list with no event: what removeChild does to the data.
    void detachChild_(const rt::Ref<DisplayObject>& child);
};

}  // namespace kite::display
