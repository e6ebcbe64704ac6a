#include "runtime/render/CameraFacingGeometry.h"

#include <algorithm>

#include "runtime/render/LineRenderer.h"
#include "runtime/render/ParticleEffect.h"
#include "runtime/render/TrailRenderer.h"

namespace kest {
namespace {

const Material* FirstMaterial(const Renderer& r) {
    return r.sharedMaterials.empty() ? nullptr : r.sharedMaterials.front().Get();
}

Color TintOf(const Material* m) {
    return m ? m->color : Color::White();
}

}  // namespace

PassEye PassEye::FromView(const Mat4& view) {
    const Mat4 cameraToWorld = glm::inverse(view);
    PassEye e;
    e.eye = Vec3(cameraToWorld[3]);
    e.right = glm::normalize(Vec3(cameraToWorld[0]));
    e.up = glm::normalize(Vec3(cameraToWorld[1]));
    return e;
}

void CameraFacingGeometry::AddBatch(CameraPass& pass, WorldDrawKind kind, const Material* material,
                                    size_t first) {
    const size_t end = pass.worldVertices.size();
    if (end == first) return;
    pass.worldBatches.push_back({kind, material, static_cast<int>(first), static_cast<int>(end - first)});
}

void CameraFacingGeometry::AppendLine(const LineRenderer& line, const PassEye& eye, CameraPass& pass) {
    const Material* m = FirstMaterial(line);
    line.WorldPositions(points);
    if (line.loop && points.size() > 2) points.push_back(points.front());
    const size_t first = pass.worldVertices.size();
    AppendRibbon(eye, {line.startWidth, line.endWidth, line.startColor, line.endColor, TintOf(m)},
                 pass.worldVertices);
    AddBatch(pass, WorldDrawKind::Line, m, first);
}

void CameraFacingGeometry::AppendTrail(const TrailRenderer& trail, const PassEye& eye, CameraPass& pass) {
    const Material* m = FirstMaterial(trail);
    // The trail keeps its newest point last; the ribbon runs from the object to the oldest point.
    points.clear();
    for (auto it = trail.Points().rbegin(); it != trail.Points().rend(); ++it) points.push_back(it->position);
    const size_t first = pass.worldVertices.size();
    AppendRibbon(eye, {trail.startWidth, trail.endWidth, trail.startColor, trail.endColor, TintOf(m)},
                 pass.worldVertices);
    AddBatch(pass, WorldDrawKind::Trail, m, first);
}

void CameraFacingGeometry::AppendParticles(const ParticleEffect& effect, const PassEye& eye,
                                           CameraPass& pass) {
    const Material* m = effect.material.Get();
    const Color tint = TintOf(m);
    const size_t first = pass.worldVertices.size();
    std::vector<WorldVertex>& out = pass.worldVertices;
    for (const Particle& p : effect.Particles()) {
        const Vec3 c = effect.WorldPosition(p);
        const Vec3 r = eye.right * (p.size * 0.5f), u = eye.up * (p.size * 0.5f);
        const Rgba8 color = PackColor(p.color * tint);
        const WorldVertex bl{c - r - u, {0, 1}, color}, tl{c - r + u, {0, 0}, color};
        const WorldVertex tr{c + r + u, {1, 0}, color}, br{c + r - u, {1, 1}, color};
        out.insert(out.end(), {bl, tl, tr, bl, tr, br});
    }
    AddBatch(pass, WorldDrawKind::Particles, m, first);
}

// Two triangles per segment through `points`.
void CameraFacingGeometry::AppendRibbon(const PassEye& view, const Ends& ends,
                                        std::vector<WorldVertex>& out) {
    const size_t n = points.size();
    if (n < 2) return;
    along.assign(n, 0);
    for (size_t i = 1; i < n; ++i) along[i] = along[i - 1] + glm::distance(points[i - 1], points[i]);
    const float total = along.back() > 0 ? along.back() : 1;
    Vec3 prevLeft{0}, prevRight{0};
    Rgba8 prevColor;
    for (size_t i = 0; i < n; ++i) {
        const Vec3 tangent = points[std::min(i + 1, n - 1)] - points[i > 0 ? i - 1 : 0];
        Vec3 side = glm::cross(tangent, view.eye - points[i]);
        const float len = glm::length(side);
        side = len > 1e-6f ? side / len : view.right;
        const float f = along[i] / total;
        const Vec3 half = side * ((ends.startWidth + (ends.endWidth - ends.startWidth) * f) * 0.5f);
        const Vec3 left = points[i] - half, right = points[i] + half;
        const Rgba8 c = PackColor(LerpUnclamped(ends.startColor, ends.endColor, f) * ends.tint);
        if (i > 0) {
            const float u0 = along[i - 1] / total;
            out.push_back({prevLeft, {u0, 0}, prevColor});
            out.push_back({prevRight, {u0, 1}, prevColor});
            out.push_back({right, {f, 1}, c});
            out.push_back({prevLeft, {u0, 0}, prevColor});
            out.push_back({right, {f, 1}, c});
            out.push_back({left, {f, 0}, c});
        }
        prevLeft = left;
        prevRight = right;
        prevColor = c;
    }
}

}  // namespace kest
