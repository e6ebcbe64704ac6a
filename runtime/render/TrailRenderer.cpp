#include "runtime/render/TrailRenderer.h"

#include <algorithm>

#include "runtime/core/Transform.h"

namespace kest {

void TrailRenderer::Step(double now) {
    if (emitting) {
        const Vec3 p = GetTransform().Position();
        const float minDistance = std::max(minVertexDistance, 0.0f);
        if (points.empty() || glm::distance(points.back().position, p) >= minDistance)
            points.push_back({p, now});
    }
    // Points are in time order, so the expired ones are a prefix.
    const double oldest = now - static_cast<double>(std::max(time, 0.0f));
    auto firstLive =
        std::find_if(points.begin(), points.end(), [&](const TrailPoint& t) { return t.time > oldest; });
    points.erase(points.begin(), firstLive);
}

}  // namespace kest
