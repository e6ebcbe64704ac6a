// CanvasGroup: fades and gates a whole UI subtree. Groups nest: the alphas of all groups above a
// graphic multiply, and blocksRaycasts and interactable are ANDed, up to and including the first group
// that ignores its parents. A disabled CanvasGroup component does not count.
//   alpha           multiplies the drawn alpha of every graphic below (clamped to 0..1 when used);
//   blocksRaycasts  false: the graphics below are transparent to pointer hits;
//   interactable    false: buttons below ignore clicks (other pointer handlers still get events).
// The layout pass computes the combined state of every object each time it runs; Resolve computes it on
// demand for a single object (used by buttons answering IsInteractable between layouts).
#pragma once

#include "runtime/ui/RectTransform.h"

namespace kest {

struct CanvasGroupState {
    float alpha = 1;
    bool blocksRaycasts = true;
    bool interactable = true;
};

class CanvasGroup : public UIBehaviour {
public:
    float alpha = 1;
    bool blocksRaycasts = true;
    bool interactable = true;
    bool ignoreParentGroups = false;

    float ClampedAlpha() const { return Clamp01(alpha); }
    // Folds this group into the state inherited from above.
    CanvasGroupState Combine(const CanvasGroupState& parent) const;

    // The combined state of the groups on the object and its ancestors.
    static CanvasGroupState Resolve(const SceneObject& object);
};

// A rectangle that clips the drawing and the pointer hits of its descendants (a scroll view's
// viewport). Nested masks intersect.
class RectMask : public UIBehaviour {};

}  // namespace kest
