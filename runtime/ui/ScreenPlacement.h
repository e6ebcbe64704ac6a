// Placing a UI rectangle at a screen point, for widgets that follow the pointer (an on-screen finger,
// a drag preview): the rectangle's pivot is moved onto the point, whatever its anchors and canvas
// scale are. Uses the last layout's screen mapping, so it is exact once the canvas has been laid out
// and a good first guess before.
#pragma once

#include "runtime/core/Math.h"

namespace kest {

class RectTransform;

// The pivot's position in screen pixels, from the last layout.
Vec2 PivotScreenPoint(const RectTransform& rect);
// Moves the rectangle (through its anchored position) so that its pivot lies on `screenPoint`.
void MovePivotToScreenPoint(RectTransform& rect, Vec2 screenPoint);

}  // namespace kest
