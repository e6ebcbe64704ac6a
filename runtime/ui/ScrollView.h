// ScrollView: a viewport that shows part of a larger content rectangle and moves it when dragged.
// The vertical normalised position is 1 with the content's top at the viewport's top and 0 with its
// bottom at the viewport's bottom; setting it moves the content at once. Dragging moves the content
// along the enabled axes, kept inside the viewport (no overscroll, no inertia); so does the mouse wheel
// over it (vertically, or sideways when only horizontal is on).
// content and viewport are RectTransforms below the scroll view; the viewport defaults to the scroll
// view's own rectangle.
#pragma once

#include "runtime/ui/PointerEvents.h"
#include "runtime/ui/RectTransform.h"

namespace kest {

class ScrollView final : public UIBehaviour,
                         public IBeginDragHandler,
                         public IDragHandler,
                         public IEndDragHandler,
                         public IScrollHandler {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool vertical = true;
    bool horizontal = false;

    // 0..1; 1 when the content fits inside the viewport.
    float VerticalNormalizedPosition();
    void SetVerticalNormalizedPosition(float value);

    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    // The wheel moves the content as a drag of that many pixels would, kept inside the viewport.
    void OnScroll(PointerEventData& data) override;

private:
    RectTransform& Viewport();
    void Clamp();
    bool dragging = false;
};

}  // namespace kest
