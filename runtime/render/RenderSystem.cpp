#include "runtime/render/RenderSystem.h"

#include <algorithm>

#include "runtime/core/SceneObject.h"
#include "runtime/render/Camera.h"
#include "runtime/render/LineRenderer.h"
#include "runtime/render/ParticleEffect.h"
#include "runtime/render/QualitySettings.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/TrailRenderer.h"
#include "runtime/render/null/NullRenderBackend.h"

namespace kest {
namespace {

// Calls fn(component) for every component of type T that is enabled on an active object, in the
// active scene and then the kept-alive one, in creation order.
template <typename T, typename Fn>
void ForEachActive(Runtime& rt, Fn&& fn) {
    for (Scene* scene : {&rt.ActiveScene(), &rt.KeptAliveScene()})
        for (size_t i = 0; i < scene->Objects().size(); ++i) {
            SceneObject& o = *scene->Objects()[i];
            if (!o.ActiveInHierarchy() || o.IsBeingDestroyed()) continue;
            for (T* c : o.GetComponents<T>())
                if (c->IsActiveAndEnabled()) fn(*c);
        }
}

struct Visible {
    std::vector<MeshDraw> meshes;
    std::vector<std::pair<int, const LineRenderer*>> lines;
    std::vector<std::pair<int, const TrailRenderer*>> trails;
    std::vector<std::pair<int, const ParticleEffect*>> particles;
};

std::vector<const Material*> Materials(const Renderer& r) {
    std::vector<const Material*> out;
    for (const auto& m : r.sharedMaterials) out.push_back(m.Get());
    return out;
}

void FillPass(CameraPass& pass, const Camera& cam, const Visible& v) {
    pass.camera = &cam;
    pass.pixelRect = cam.PixelRect();
    pass.view = cam.ViewMatrix();
    pass.projection = cam.ProjectionMatrix();
    for (const auto& d : v.meshes)
        if (cam.DrawsLayer(d.renderer->GetSceneObject().Layer())) pass.meshes.push_back(d);
    for (const auto& [layer, l] : v.lines)
        if (cam.DrawsLayer(layer)) pass.lines.push_back(l);
    for (const auto& [layer, t] : v.trails)
        if (cam.DrawsLayer(layer)) pass.trails.push_back(t);
    for (const auto& [layer, p] : v.particles)
        if (cam.DrawsLayer(layer)) pass.particles.push_back(p);
}

}  // namespace

void EffectsSystem::AfterLateUpdate(float gameDelta, float realDelta) {
    const double now = runtime.time.time;
    ForEachActive<ParticleEffect>(
        runtime, [&](ParticleEffect& p) { p.Simulate(p.useUnscaledTime ? realDelta : gameDelta); });
    ForEachActive<TrailRenderer>(runtime, [&](TrailRenderer& t) { t.Step(now); });
}

RenderSystem::RenderSystem(Runtime& rt, std::unique_ptr<RenderBackend> b)
    : runtime(rt), backend(std::move(b)) {
    if (!backend) backend = std::make_unique<NullRenderBackend>();
}

RenderSystem& RenderSystem::Install(Runtime& runtime, std::unique_ptr<RenderBackend> backend) {
    if (auto* existing = runtime.GetSystem<RenderSystem>()) return *existing;
    if (!runtime.GetSystem<EffectsSystem>()) runtime.AddSystem(std::make_unique<EffectsSystem>(runtime));
    QualitySettings::Install(runtime);
    return runtime.AddSystem(std::make_unique<RenderSystem>(runtime, std::move(backend)));
}

RenderFrame RenderSystem::BuildFrame() const {
    RenderFrame frame;
    frame.frameNumber = runtime.time.frameCount;
    frame.screenWidth = runtime.screen.width;
    frame.screenHeight = runtime.screen.height;

    Visible visible;
    ForEachActive<MeshRenderer>(runtime, [&](MeshRenderer& r) {
        if (Mesh* mesh = r.GetMesh())
            visible.meshes.push_back({mesh, Materials(r), r.GetTransform().LocalToWorld(), &r, nullptr});
    });
    ForEachActive<SkinnedMeshRenderer>(runtime, [&](SkinnedMeshRenderer& r) {
        if (Mesh* mesh = r.sharedMesh.Get())
            visible.meshes.push_back({mesh, Materials(r), r.GetTransform().LocalToWorld(), &r, &r});
    });
    ForEachActive<LineRenderer>(
        runtime, [&](LineRenderer& l) { visible.lines.emplace_back(l.GetSceneObject().Layer(), &l); });
    ForEachActive<TrailRenderer>(
        runtime, [&](TrailRenderer& t) { visible.trails.emplace_back(t.GetSceneObject().Layer(), &t); });
    ForEachActive<ParticleEffect>(runtime, [&](ParticleEffect& p) {
        if (p.ParticleCount() > 0) visible.particles.emplace_back(p.GetSceneObject().Layer(), &p);
    });

    std::vector<Camera*> cameras;
    ForEachActive<Camera>(runtime, [&](Camera& c) { cameras.push_back(&c); });
    // A camera named by a base camera's overlay list is drawn only as that overlay.
    std::unordered_set<const Camera*> stacked;
    for (Camera* c : cameras)
        if (c->renderType == CameraRenderType::Base)
            for (Camera* o : c->Overlays()) stacked.insert(o);
    std::vector<Camera*> bases;
    for (Camera* c : cameras)
        if (c->renderType == CameraRenderType::Base && !stacked.contains(c)) bases.push_back(c);
    std::stable_sort(bases.begin(), bases.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });

    for (Camera* base : bases) {
        FillPass(frame.passes.emplace_back(), *base, visible);
        for (Camera* o : base->Overlays()) {
            if (!o->IsActiveAndEnabled()) continue;
            CameraPass& pass = frame.passes.emplace_back();
            pass.overlay = true;
            FillPass(pass, *o, visible);
        }
    }
    return frame;
}

void RenderSystem::UploadIfPending(Texture& texture) {
    if (texture.PendingUpload().Empty()) return;
    backend->UploadTexture(texture, texture.TakePendingUpload());
}

void RenderSystem::UploadFrameTextures(const RenderFrame& frame) {
    std::unordered_set<const Material*> seen;
    auto upload = [&](const Material* m) {
        if (!m || !seen.insert(m).second) return;
        for (const auto& [slot, texture] : m->Textures())
            if (Texture* t = texture.Get()) UploadIfPending(*t);
    };
    for (const auto& pass : frame.passes) {
        for (const auto& d : pass.meshes)
            for (const Material* m : d.materials) upload(m);
        for (const auto* l : pass.lines)
            for (const auto& m : l->sharedMaterials) upload(m.Get());
        for (const auto* t : pass.trails)
            for (const auto& m : t->sharedMaterials) upload(m.Get());
        for (const auto* p : pass.particles) upload(p->material.Get());
    }
}

void RenderSystem::Render() {
    const RenderFrame frame = BuildFrame();
    UploadFrameTextures(frame);
    backend->Draw(frame);
    ++framesRendered;
}

}  // namespace kest
