// LineRenderer: a polyline drawn through its points with a colour and width shading from start to
// end (the thrower's aim line). Game code writes the points each frame; the render system reads them.
// Points are in world space unless `useWorldSpace` is false (then in the object's local space).
#pragma once

#include <vector>

#include "runtime/core/Math.h"
#include "runtime/render/Renderer.h"

namespace kest {

class LineRenderer : public Renderer {
public:
    std::vector<Vec3> positions;
    Color startColor = Color::White();
    Color endColor = Color::White();
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    bool useWorldSpace = true;
    bool loop = false;

    int PositionCount() const { return static_cast<int>(positions.size()); }
    // Grows with points at the origin or drops points from the end.
    void SetPositionCount(int count);
    // Out-of-range indices are logged and skipped (reads answer the origin).
    void SetPosition(int index, Vec3 position);
    Vec3 GetPosition(int index) const;
    // The points in world space, whatever `useWorldSpace` says, written into `out` (its capacity is
    // reused: the render system asks every frame).
    void WorldPositions(std::vector<Vec3>& out) const;
};

}  // namespace kest
