#include "runtime/render/LineRenderer.h"

#include <algorithm>

#include "runtime/core/Log.h"
#include "runtime/core/Transform.h"

namespace kest {

void LineRenderer::SetPositionCount(int count) {
    // The count is raised to 0 before the cast, as -1 turned into size_t would ask for an enormous
    // array.
    positions.resize(static_cast<size_t>(std::max(count, 0)), Vec3(0));
}

void LineRenderer::SetPosition(int index, Vec3 position) {
    if (index < 0 || index >= PositionCount()) {
        Log::Error(Str("LineRenderer.SetPosition: index ", index, " is out of range on '", Name(), "' (",
                       PositionCount(), " points)"));
        return;
    }
    positions[static_cast<size_t>(index)] = position;
}

Vec3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= PositionCount()) {
        Log::Error(Str("LineRenderer.GetPosition: index ", index, " is out of range on '", Name(), "' (",
                       PositionCount(), " points)"));
        return Vec3(0);
    }
    return positions[static_cast<size_t>(index)];
}

void LineRenderer::WorldPositions(std::vector<Vec3>& out) const {
    if (useWorldSpace) {
        out.assign(positions.begin(), positions.end());
        return;
    }
    out.clear();
    const Mat4 m = GetTransform().LocalToWorld();
    for (const auto& p : positions) out.emplace_back(m * Vec4(p, 1));
}

}  // namespace kest
