#include "runtime/render/null/NullRenderBackend.h"

namespace kest {

void NullRenderBackend::UploadTexture(const Texture& texture, PixelRect changed) {
    ++uploadCount;
    lastUploads[texture.InstanceId()] = changed;
}

PixelRect NullRenderBackend::LastUpload(uint64_t id) const {
    auto it = lastUploads.find(id);
    return it == lastUploads.end() ? PixelRect{} : it->second;
}

void NullRenderBackend::Draw(const RenderFrame& frame) {
    ++framesDrawn;
    // Filled in place: the lists keep their capacity, so a steady frame does not allocate.
    NullFrameStats& stats = lastFrame;
    stats.passes = stats.meshDraws = stats.lines = stats.trails = stats.particleEffects = stats.particles = 0;
    stats.cameraOrder.clear();
    stats.geometry.resize(frame.passes.size());
    for (size_t i = 0; i < frame.passes.size(); ++i) {
        const CameraPass& pass = frame.passes[i];
        ++stats.passes;
        stats.cameraOrder.emplace_back(pass.cameraName);
        stats.meshDraws += static_cast<int>(pass.meshes.size());
        for (const WorldBatch& b : pass.worldBatches) {
            if (b.kind == WorldDrawKind::Line) ++stats.lines;
            if (b.kind == WorldDrawKind::Trail) ++stats.trails;
            if (b.kind == WorldDrawKind::Particles) {
                ++stats.particleEffects;
                stats.particles += b.count / 6;  // two triangles a particle
            }
        }
        NullPassGeometry& g = stats.geometry[i];
        g.vertices.assign(pass.worldVertices.begin(), pass.worldVertices.end());
        g.batches.assign(pass.worldBatches.begin(), pass.worldBatches.end());
    }
}

}  // namespace kest
