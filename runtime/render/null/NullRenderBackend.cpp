#include "runtime/render/null/NullRenderBackend.h"

#include "runtime/core/SceneObject.h"
#include "runtime/render/Camera.h"
#include "runtime/render/ParticleEffect.h"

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
    // Filled in place: the camera list keeps its capacity, so a steady frame does not allocate.
    NullFrameStats& stats = lastFrame;
    stats.passes = stats.meshDraws = stats.lines = stats.trails = stats.particleEffects = stats.particles = 0;
    stats.cameraOrder.clear();
    for (const auto& pass : frame.passes) {
        ++stats.passes;
        stats.cameraOrder.push_back(pass.camera ? pass.camera->GetSceneObject().Name() : std::string());
        stats.meshDraws += static_cast<int>(pass.meshes.size());
        stats.lines += static_cast<int>(pass.lines.size());
        stats.trails += static_cast<int>(pass.trails.size());
        stats.particleEffects += static_cast<int>(pass.particles.size());
        for (const ParticleEffect* p : pass.particles) stats.particles += p->ParticleCount();
    }
}

}  // namespace kest
