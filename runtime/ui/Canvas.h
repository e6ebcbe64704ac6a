// Canvas: the root of a tree of UI objects drawn in screen space, or a nested canvas inside one that
// may draw in its own sort order. A root canvas covers the whole screen; with ScaleWithScreenSize its
// units are those of a reference resolution, scaled by the width, the height, or a blend of the two
// (matchWidthOrHeight 0 = width, 1 = height, blended on a logarithmic scale so that halving one side
// and doubling the other cancel out).
//
// Canvases are found by the layout pass through the UIEventSystem; a canvas on an inactive object, or
// a disabled Canvas component, draws nothing and takes no pointer hits.
#pragma once

#include "runtime/core/Math.h"
#include "runtime/ui/RectTransform.h"

namespace kest {

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class Canvas : public UIBehaviour {
public:
    // Draw order among root canvases, and among nested canvases that override sorting; higher draws on
    // top and is hit first.
    int sortingOrder = 0;
    // A nested canvas draws in the order of its parent canvas unless this is set.
    bool overrideSorting = false;

    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0;
    // Units to pixels for ConstantPixelSize.
    float scaleFactor = 1;

    // A canvas with no canvas on its ancestors.
    bool IsRootCanvas() const;
    // The topmost canvas among this object and its ancestors (this canvas when it is a root).
    Canvas& RootCanvas();
    // The sort order this canvas draws at: its own when it is a root or overrides, else its parent's.
    int EffectiveSortingOrder() const;

    // Pixels per canvas unit of a root canvas on a screen of that size.
    float ScaleFactorFor(Vec2 screenSize) const;

    // The topmost canvas on the object or its ancestors, or nullptr. Works on inactive objects too.
    static Canvas* FindRootCanvas(const SceneObject& object);
    // The nearest canvas on the object or its ancestors, or nullptr.
    static Canvas* FindCanvas(const SceneObject& object);

protected:
    void OnEnable() override;
};

}  // namespace kest
