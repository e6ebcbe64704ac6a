/*
 * Turns a running index over the active children into a column and row, and writes each cell's
 * anchors, size and anchored position. The layout pass and RebuildNow share this one placement
 * routine, which also sets the grid's height when asked. Inactive children and those without a
 * RectTransform take no slot, so later cells close the gap.
 */
#include "runtime/ui/GridLayout.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/Transform.h"
#include "runtime/ui/UILayout.h"

namespace kest {

int GridLayout::ColumnCount() const {
    if (constraint == GridConstraint::FixedColumnCount) return std::max(1, constraintCount);
    const RectTransform* rect = RectTransform::Of(GetSceneObject());
    const float width = rect ? rect->Size().x : 0;
    const float step = cellSize.x + spacing.x;
    if (step <= 0) return 1;
    // A row of n cells has only n - 1 gaps, so one spacing is added back before dividing. With
    // width 320, cells of 100, spacing 10 and no padding, 330 / 110 gives 3 columns; the small
    // epsilon keeps rounding from losing an exact fit.
    const float usable = width - padding.left - padding.right + spacing.x;
    return std::max(1, static_cast<int>(std::floor(usable / step + 1e-4f)));
}

void GridLayout::PlaceChildren(RectTransform& rect) {
    const int columns = ColumnCount();
    int index = 0;
    for (Transform* child : GetTransform().Children()) {
        SceneObject& o = child->GetSceneObject();
        if (!o.ActiveSelf()) continue;
        RectTransform* cell = RectTransform::Of(o);
        if (!cell) continue;
        const int column = index % columns;
        const int row = index / columns;
        ++index;
        cell->anchorMin = cell->anchorMax = Vec2(0, 1);
        cell->sizeDelta = cellSize;
        cell->anchoredPosition = {
            padding.left + column * (cellSize.x + spacing.x) + cellSize.x * cell->pivot.x,
            -(padding.top + row * (cellSize.y + spacing.y) + cellSize.y * (1 - cell->pivot.y))};
    }
    if (fitHeight) {
        const int rows = (index + columns - 1) / columns;
        const float height =
            padding.top + padding.bottom + rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
        // The bracket is the height the anchors span, which sizeDelta must leave out.
        rect.sizeDelta.y = height - (rect.Size().y - rect.sizeDelta.y);
    }
}

void GridLayout::OnLayoutPass(RectTransform& rect, bool) {
    if (IsActiveAndEnabled()) PlaceChildren(rect);
}

void GridLayout::RebuildNow() {
    RectTransform& rect = GetRectTransform();
    // The column count of a flexible grid needs the grid's width: place the grid first.
    UILayout::Refresh(rect);
    PlaceChildren(rect);
    UILayout::Refresh(rect);
}

}  // namespace kest
