// UILayout: the layout pass of the UI. For a root canvas it walks the active objects below it in
// hierarchy order (parents before children, earlier siblings before later ones), places every
// RectTransform inside its parent's rectangle, runs the layout hooks of UI behaviours (grids place
// their cells, buttons refresh their tint), folds canvas groups and masks, and appends every active,
// enabled graphic to a draw list in draw order (later entries draw on top of earlier ones).
//
// An object below a canvas without a RectTransform passes its parent's rectangle on to its children,
// moved by its own Transform. Layout hooks must not add, remove or reorder objects.
// UIEventSystem runs the pass before pointer events and again in PrepareRender; Refresh recomputes one
// rectangle (and its ancestors and descendants) on demand. Main thread only.
#pragma once

#include <vector>

#include "runtime/core/Math.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Graphic.h"

namespace kest {

class Canvas;

// One graphic in draw order, with what the pass folded into it. Valid until the next pass; holds Refs,
// so a graphic destroyed meanwhile reads as none.
struct UIDrawItem {
    Ref<Graphic> graphic;
    Ref<RectTransform> rect;
    float alpha = 1;             // the canvas groups' combined alpha
    bool blocksRaycasts = true;  // the canvas groups' combined flag
    int sortingOrder = 0;        // of the canvas that draws it
    bool clipped = false;        // a mask above limits it to `clip`
    Rect clip;                   // screen pixels
    // Copies of the rectangle's placement, so hit tests touch no component until a candidate is found.
    Rect screenBounds;
    Rect localRect;
    Vec2 inverseLinear[2];
    Vec2 inverseOffset;
    bool degenerate = false;  // zero scale: nothing to hit
};

class UILayout {
public:
    // Lays out the root canvas and everything below it for a screen of `screenSize` pixels. Appends its
    // graphics to `drawList` when given.
    static void LayoutCanvas(Canvas& root, Vec2 screenSize, std::vector<UIDrawItem>* drawList = nullptr);
    // Recomputes `rect`, its ancestors up to the root canvas and its whole subtree now, for the current
    // screen. For callers that read a position in the same frame they changed the layout.
    static void Refresh(RectTransform& rect);
    // The current runtime's screen size in pixels.
    static Vec2 ScreenSize();
};

}  // namespace kest
