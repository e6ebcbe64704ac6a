/*
 * Moves a rectangle by the gap between its pivot and the target in pixels, divided by its screen
 * scale.
 */
#include "runtime/ui/ScreenPlacement.h"

#include "runtime/ui/RectTransform.h"

namespace kest {

Vec2 PivotScreenPoint(const RectTransform& rect) {
    const Vec4 p = rect.LocalToScreen() * Vec4(0, 0, 0, 1);
    return {p.x, p.y};
}

void MovePivotToScreenPoint(RectTransform& rect, Vec2 screenPoint) {
    const Vec2 scale = rect.ScreenScale();
    // The negated tests also catch NaN, and avoid dividing by zero.
    if (!(scale.x > 0) || !(scale.y > 0)) {
        rect.SetAnchoredPosition(screenPoint);
        return;
    }
    const Vec2 offset = (screenPoint - PivotScreenPoint(rect)) / scale;
    rect.SetAnchoredPosition(rect.anchoredPosition + offset);
}

}  // namespace kest
