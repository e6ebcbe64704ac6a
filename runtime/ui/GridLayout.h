// GridLayout: places the active children of its object in a grid of equal cells, row by row from the
// upper left. Each cell child is anchored to the grid's upper-left corner and sized to cellSize; its
// own pivot is kept. Columns are constraintCount with FixedColumnCount, else as many as fit the width.
// The layout pass places the cells every frame; RebuildNow places them at once and refreshes their
// transforms, for a caller that reads a cell's position in the same frame it changed the grid.
// With fitHeight the grid's own height follows its rows (for the content of a vertical scroll view;
// the grid's vertical anchors must then be equal).
#pragma once

#include "runtime/core/Math.h"
#include "runtime/ui/RectTransform.h"

namespace kest {

enum class GridConstraint { Flexible, FixedColumnCount };

struct RectPadding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

class GridLayout final : public UIBehaviour {
public:
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    RectPadding padding;
    GridConstraint constraint = GridConstraint::Flexible;
    int constraintCount = 2;
    bool fitHeight = false;

    // The number of columns for the grid's current width.
    int ColumnCount() const;
    void RebuildNow();

    bool TakesLayoutPass() const override { return true; }
    void OnLayoutPass(RectTransform& rect, bool interactable) override;

private:
    void PlaceChildren(RectTransform& rect);
};

}  // namespace kest
