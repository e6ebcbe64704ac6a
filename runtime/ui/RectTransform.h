// RectTransform: the rectangle of a UI object, placed inside its parent's rectangle by anchors, a
// pivot, an anchored position and a size delta; and UIBehaviour, the base of every UI component.
//
// Layout (UILayout.h) runs each frame just before rendering (so what Update changed is drawn that
// frame), again before the next frame's pointer events when the scene changed in between, and
// whenever a caller asks for fresh numbers (UILayout::Refresh). It turns these fields into the object's
// Transform local position (x, y; z is left alone) and caches the rectangle's size and its matrix to screen
// pixels. Scale and rotation are the Transform's own local scale and rotation, so tweens and clips that set
// them act on UI objects too.
//
// The anchored position and the Transform's local position are two views of one value: writing
// either moves the object. SetAnchoredPosition updates the Transform at once; a Transform moved
// directly is read back into anchoredPosition at the next layout (the Transform wins when both were
// changed between two layouts). Cached values (Size, ScreenRect, corners) are those of the last layout.
//
// Owned by its SceneObject like any component. UI components (images, canvases, groups, buttons)
// add one to their object when it has none.
#pragma once

#include <array>
#include <vector>

#include "runtime/core/Component.h"
#include "runtime/core/Math.h"
#include "runtime/core/SceneObject.h"

namespace kest {

class Canvas;
class CanvasGroup;
class Graphic;
class RectMask;
class UIBehaviour;
struct LayoutWalk;

class RectTransform final : public Component {
public:
    // Authored placement. Anchors are fractions of the parent's rectangle (0,0 bottom left, 1,1 top
    // right); the pivot is a fraction of this rectangle; the anchored position is the pivot's offset
    // from the anchor reference point; the size delta is what the size adds to the anchors' span.
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};

    // The rectangle's size in its own units, from the last layout.
    Vec2 Size() const { return size; }
    // The rectangle in its own local space: (-pivot * size, size).
    Rect LocalRect() const { return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}; }
    // Axis-aligned bounds of the four corners in screen pixels, from the last layout.
    Rect ScreenRect() const { return screenRect; }
    // Screen point to this rectangle's local space (pivot at the origin).
    Vec2 ScreenToLocal(Vec2 screenPoint) const;
    // Pixels per unit of this rectangle's local space, along x and y.
    Vec2 ScreenScale() const;
    const Mat4& LocalToScreen() const { return toScreen; }

    // Moves the object now: the Transform's local position follows at once.
    void SetAnchoredPosition(Vec2 value);
    // Sets the size by changing sizeDelta, whatever the anchors' span is.
    void SetSize(Vec2 value);
    // Whether a layout has placed this rectangle since it was created.
    bool HasLayout() const { return laidOut; }

    // The RectTransform on the object, added when there is none.
    static RectTransform& Ensure(SceneObject& object);
    // The RectTransform on the object, or nullptr (no dynamic_cast walk on the fast path).
    static RectTransform* Of(const SceneObject& object);

    // UI components call this when they appear or go, so the next layout re-reads the object.
    void InvalidateComponents() { componentsScanned = false; }

private:
    friend struct LayoutWalk;
    friend class UILayout;
    void ScanComponents();

    // Cached by the layout.
    Vec2 size{100, 100};
    Vec2 anchorReference{0, 0};  // in the parent's local space
    Vec3 writtenLocalPosition{0};
    bool laidOut = false;
    Mat4 toScreen{1};
    Vec2 inverseLinear[2]{{1, 0}, {0, 1}};  // columns of the inverse of the 2D part of toScreen
    Vec2 inverseOffset{0};
    Rect screenRect;

    // The UI components of the object, found once and again after InvalidateComponents.
    bool componentsScanned = false;
    Ref<Canvas> canvas;
    Ref<CanvasGroup> group;
    Ref<Graphic> graphic;
    Ref<RectMask> mask;
    std::vector<Ref<UIBehaviour>> layoutHooks;  // behaviours that take part in the layout pass
};

// Base of UI components. Keeps the object's RectTransform informed of the component, and offers a
// hook the layout pass calls on the object's behaviours before it places the object's children
// (grids place their cells there, buttons refresh their tint). Subclasses that need Awake or OnDestroy
// override OnUIAwake / OnUIDestroy.
class UIBehaviour : public Component {
public:
    void Awake() final;
    void OnDestroy() final;

    RectTransform& GetRectTransform() const { return RectTransform::Ensure(GetSceneObject()); }

    // Called by the layout pass when the object has been placed, before its children are. `interactable`
    // is the combined interactable flag of the canvas groups above (and on) the object.
    virtual bool TakesLayoutPass() const { return false; }
    virtual void OnLayoutPass(RectTransform& /*rect*/, bool /*interactable*/) {}

protected:
    virtual void OnUIAwake() {}
    virtual void OnUIDestroy() {}
};

}  // namespace kest
