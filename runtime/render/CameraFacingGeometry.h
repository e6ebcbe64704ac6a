// CameraFacingGeometry: the vertices of lines, trails and particle effects as one camera pass sees
// them, built by the render system into the pass (CameraPass::worldVertices and worldBatches), so
// every backend, the headless one included, draws the same plain triangles.
// - A line or a trail is a ribbon through its points that turns its face to the eye: at each point
//   its edges lie half the width to either side, across both the path and the direction to the eye.
//   Width and colour run from the start values at the first point to the end values at the last, by
//   length along the path; u runs the same way, v is 0 on the left edge and 1 on the right. A line's
//   first point is its first position (a loop of more than two points comes back to it); a trail's is
//   the newest point, at the object, so it fades towards its oldest. Fewer than two points draw nothing.
// - A particle is a square of its size facing the camera (the camera's right and up axes), centred
//   on the particle, in its colour.
// The material's colour tints every vertex. The builder keeps its scratch lists, so a steady frame
// allocates nothing; it is used by one render system on the main thread.
#pragma once

#include <vector>

#include "runtime/core/Math.h"
#include "runtime/render/RenderBackend.h"

namespace kest {

class LineRenderer;
class TrailRenderer;
class ParticleEffect;

// Where a pass looks from: the eye and the camera's right and up axes in the world.
struct PassEye {
    Vec3 eye{0};
    Vec3 right{1, 0, 0};
    Vec3 up{0, 1, 0};
    static PassEye FromView(const Mat4& view);
};

class CameraFacingGeometry {
public:
    // Each appends one batch to `pass` (none when there is nothing to draw).
    void AppendLine(const LineRenderer& line, const PassEye& eye, CameraPass& pass);
    void AppendTrail(const TrailRenderer& trail, const PassEye& eye, CameraPass& pass);
    void AppendParticles(const ParticleEffect& effect, const PassEye& eye, CameraPass& pass);

private:
    struct Ends {
        float startWidth, endWidth;
        Color startColor, endColor, tint;
    };
    void AppendRibbon(const PassEye& eye, const Ends& ends, std::vector<WorldVertex>& out);
    static void AddBatch(CameraPass& pass, WorldDrawKind kind, const Material* material, size_t first);

    std::vector<Vec3> points;
    std::vector<float> along;
};

}  // namespace kest
