// TrailRenderer: a ribbon left behind by a moving object (the finger trail of the screen utilities).
// The effects step (EffectsSystem, after LateUpdate) records the object's world position whenever it
// has moved at least `minVertexDistance` since the last point and drops points older than `time`
// seconds of game time. Clear forgets every point, so a trail switched on somewhere else does not
// draw a streak from where it was switched off. While `emitting` is false no point is added; old ones
// still age out. A trail on an inactive object is not stepped.
#pragma once

#include <vector>

#include "runtime/core/Math.h"
#include "runtime/render/Renderer.h"

namespace kest {

struct TrailPoint {
    Vec3 position{0};
    double time = 0;  // game time when recorded
};

class TrailRenderer : public Renderer {
public:
    float time = 5;  // seconds a point lives
    float minVertexDistance = 0.1f;
    bool emitting = true;
    Color startColor = Color::White();   // at the object
    Color endColor = Color(1, 1, 1, 0);  // at the oldest point
    float startWidth = 0.1f;
    float endWidth = 0;

    void Clear() { points.clear(); }
    const std::vector<TrailPoint>& Points() const { return points; }
    int PositionCount() const { return static_cast<int>(points.size()); }

    // One step at game time `now`: record the object's position if it moved far enough, then age out.
    void Step(double now);

private:
    std::vector<TrailPoint> points;
};

}  // namespace kest
