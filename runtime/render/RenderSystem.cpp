#include "runtime/render/RenderSystem.h"

#include "runtime/core/StableSort.h"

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

// A component the render frame may use this frame: registered components are enabled on an active
// object, but one whose object is queued for destruction is no longer drawn.
bool Live(const Component& c) {
    return !c.GetSceneObject().IsBeingDestroyed() && c.IsActiveAndEnabled();
}

// Appends the draw of `mesh` by `r` to `meshes`: its materials, its matrix and the renderer as the
// backend knows it (an id, a handle and its object's name). It reuses an element (and its materials'
// capacity) left from the last frame; the caller sets whether the draw is skinned.
MeshDraw& AddMeshDraw(std::vector<MeshDraw>& meshes, size_t& used, Renderer& r, Mesh& mesh) {
    if (used == meshes.size()) meshes.emplace_back();
    MeshDraw& d = meshes[used++];
    d.mesh = &mesh;
    d.materials.clear();
    for (const auto& m : r.sharedMaterials) d.materials.push_back(m.Get());
    d.localToWorld = r.GetTransform().LocalToWorld();
    d.rendererId = r.InstanceId();
    d.renderer = Ref<Object>(&r);
    d.objectName = r.GetSceneObject().Name();
    return d;
}

}  // namespace

void EffectsSystem::AfterLateUpdate(float gameDelta, float realDelta) {
    const double now = runtime.time.time;
    const float budget = quality.Options().particleBudget;
    // By index: an effect's simulation may enable or disable components (and so change the list).
    const std::vector<ParticleEffect*>& effects = renders.ParticleEffects();
    for (size_t i = 0; i < effects.size(); ++i) {
        ParticleEffect& p = *effects[i];
        if (!Live(p)) continue;
        // Set before Simulate, because the births inside it are capped by the budget. Lowering it
        // removes no living particles; an effect over its new limit just spawns none until enough
        // have died.
        p.SetBudget(budget);
        p.Simulate(p.useUnscaledTime ? realDelta : gameDelta);
    }
    const std::vector<TrailRenderer*>& trails = renders.Trails();
    for (size_t i = 0; i < trails.size(); ++i)
        if (Live(*trails[i])) trails[i]->Step(now);
}

RenderSystem::RenderSystem(Runtime& rt, std::unique_ptr<RenderBackend> b)
    : runtime(rt), backend(std::move(b)) {
    // Guarantees a backend from here on, so Render and Backend() use the pointer without a check.
    if (!backend) backend = std::make_unique<NullRenderBackend>();
}

RenderSystem& RenderSystem::Install(Runtime& runtime, std::unique_ptr<RenderBackend> backend) {
    // On a repeated call the backend passed in is not used; the first one stays.
    if (auto* existing = runtime.GetSystem<RenderSystem>()) return *existing;
    auto system = std::make_unique<RenderSystem>(runtime, std::move(backend));
    QualitySettings& quality = QualitySettings::Install(runtime);
    system->quality = &quality;
    // The effects step is added ahead of the render system. It keeps a reference to *system, which
    // stays good after the move below because moving a unique_ptr does not move the object it
    // owns.
    if (!runtime.GetSystem<EffectsSystem>())
        runtime.AddSystem(std::make_unique<EffectsSystem>(runtime, *system, quality));
    RenderSystem& added = runtime.AddSystem(std::move(system));
    // Runs once the runtime owns the system, with the quality service already set.
    added.Adopt();
    return added;
}

RenderSystem* RenderSystem::Current() {
    return Runtime::HasCurrent() ? Runtime::Current().GetSystem<RenderSystem>() : nullptr;
}

// Components enabled before the system was installed never found it; one walk picks them up.
void RenderSystem::Adopt() {
    // This one walk serves meshes, skinned meshes, lines and trails, as Register sorts them by
    // kind.
    for (Renderer* r : runtime.FindComponents<Renderer>())
        if (r->IsActiveAndEnabled()) Register(*r);
    for (Camera* c : runtime.FindComponents<Camera>())
        if (c->IsActiveAndEnabled()) Register(*c);
    for (ParticleEffect* p : runtime.FindComponents<ParticleEffect>())
        if (p->IsActiveAndEnabled()) Register(*p);
}

// Hands a renderer, as its own kind, to `with` together with the list of that kind (once, at
// enable or disable: the frame never casts).
template <typename F>
void RenderSystem::WithListOf(Renderer& r, F&& with) {
    // Register and Unregister share this choice, so a renderer leaves the same list it joined. A
    // renderer of none of the four kinds matches no branch and is silently ignored.
    if (auto* m = dynamic_cast<MeshRenderer*>(&r))
        with(meshRenderers, *m);
    else if (auto* s = dynamic_cast<SkinnedMeshRenderer*>(&r))
        with(skinnedRenderers, *s);
    else if (auto* l = dynamic_cast<LineRenderer*>(&r))
        with(lines, *l);
    else if (auto* t = dynamic_cast<TrailRenderer*>(&r))
        with(trails, *t);
}

void RenderSystem::Register(Renderer& r) {
    WithListOf(r, [](auto& list, auto& renderer) { list.Add(renderer); });
}

void RenderSystem::Unregister(Renderer& r) {
    WithListOf(r, [](auto& list, auto& renderer) { list.Remove(renderer); });
}

void RenderSystem::Register(Camera& c) {
    cameras.Add(c);
}
void RenderSystem::Unregister(Camera& c) {
    cameras.Remove(c);
}
void RenderSystem::Register(ParticleEffect& p) {
    particleEffects.Add(p);
}
void RenderSystem::Unregister(ParticleEffect& p) {
    particleEffects.Remove(p);
}

const std::vector<Camera*>& RenderSystem::Cameras() {
    return cameras.Ordered(runtime);
}
const std::vector<ParticleEffect*>& RenderSystem::ParticleEffects() {
    return particleEffects.Ordered(runtime);
}
const std::vector<TrailRenderer*>& RenderSystem::Trails() {
    return trails.Ordered(runtime);
}

size_t RenderSystem::RegisteredCount() const {
    return meshRenderers.Size() + skinnedRenderers.Size() + lines.Size() + trails.Size() +
           particleEffects.Size() + cameras.Size();
}

void RenderSystem::FillPass(CameraPass& pass, const Camera& cam, bool overlay) {
    pass.cameraName = cam.GetSceneObject().Name();
    pass.overlay = overlay;
    pass.clear = overlay                                     ? PassClear::Depth
                 : cam.clearFlags == CameraClear::SolidColor ? PassClear::ColorAndDepth
                 : cam.clearFlags == CameraClear::DepthOnly  ? PassClear::Depth
                                                             : PassClear::Nothing;
    pass.background = cam.backgroundColor;
    pass.cullingMask = cam.cullingMask;
    pass.pixelRect = cam.PixelRect();
    pass.view = cam.DrawViewMatrix();
    pass.projection = cam.ProjectionMatrix();
    size_t used = 0;
    for (MeshRenderer* r : meshRenderers.Ordered(runtime)) {
        if (!Live(*r) || !cam.DrawsLayer(r->GetSceneObject().Layer())) continue;
        Mesh* mesh = r->GetMesh();
        if (!mesh) continue;
        MeshDraw& d = AddMeshDraw(pass.meshes, used, *r, *mesh);
        d.skinned = false;
        d.blendShapeWeights.clear();
    }
    for (SkinnedMeshRenderer* r : skinnedRenderers.Ordered(runtime)) {
        if (!Live(*r) || !cam.DrawsLayer(r->GetSceneObject().Layer())) continue;
        Mesh* mesh = r->sharedMesh.Get();
        if (!mesh) continue;
        MeshDraw& d = AddMeshDraw(pass.meshes, used, *r, *mesh);
        d.skinned = true;
        r->BlendShapeWeights(d.blendShapeWeights);
    }
    pass.meshes.resize(used);

    pass.worldVertices.clear();
    pass.worldBatches.clear();
    const PassEye eye = PassEye::FromView(pass.view);
    for (LineRenderer* l : lines.Ordered(runtime))
        if (Live(*l) && cam.DrawsLayer(l->GetSceneObject().Layer())) facing.AppendLine(*l, eye, pass);
    for (TrailRenderer* t : trails.Ordered(runtime))
        if (Live(*t) && cam.DrawsLayer(t->GetSceneObject().Layer())) facing.AppendTrail(*t, eye, pass);
    for (ParticleEffect* p : particleEffects.Ordered(runtime))
        if (Live(*p) && p->ParticleCount() > 0 && cam.DrawsLayer(p->GetSceneObject().Layer()))
            facing.AppendParticles(*p, eye, pass);
}

const RenderFrame& RenderSystem::BuildFrame() {
    frame.frameNumber = runtime.time.frameCount;
    frame.screenWidth = runtime.screen.width;
    frame.screenHeight = runtime.screen.height;
    const QualityOptions options = quality ? quality->Options() : QualityOptions{};
    frame.renderScale = options.renderScale;
    frame.smoothTextures = options.smoothTextures;

    // A camera named by a base camera's overlay list is drawn only as that overlay.
    const std::vector<Camera*>& all = cameras.Ordered(runtime);
    stacked.clear();
    for (Camera* c : all)
        if (Live(*c) && c->renderType == CameraRenderType::Base)
            for (const Ref<Camera>& o : c->OverlayList())
                if (o) stacked.push_back(o.Get());
    bases.clear();
    for (Camera* c : all)
        if (Live(*c) && c->renderType == CameraRenderType::Base &&
            std::find(stacked.begin(), stacked.end(), c) == stacked.end())
            bases.push_back(c);
    StableSort(bases.begin(), bases.end(),
               [](const Camera* a, const Camera* b) { return a->depth < b->depth; });

    size_t used = 0;
    auto next = [&]() -> CameraPass& {
        if (used == frame.passes.size()) frame.passes.emplace_back();
        return frame.passes[used++];
    };
    for (Camera* base : bases) {
        FillPass(next(), *base, false);
        for (const Ref<Camera>& ref : base->OverlayList()) {
            Camera* o = ref.Get();
            if (!o || !o->IsActiveAndEnabled()) continue;
            FillPass(next(), *o, true);
        }
    }
    frame.passes.resize(used);
    frame.ui = &uiList;
    return frame;
}

void RenderSystem::UploadIfPending(Texture& texture) {
    if (texture.PendingUpload().Empty()) return;
    backend->UploadTexture(texture, texture.TakePendingUpload());
}

// A texture used twice finds its upload already taken the second time, so no set of seen materials
// is needed.
void RenderSystem::UploadFrameTextures(const RenderFrame& f) {
    auto upload = [&](const Material* m) {
        if (!m) return;
        for (const auto& [slot, texture] : m->Textures())
            if (Texture* t = texture.Get()) UploadIfPending(*t);
    };
    for (const auto& pass : f.passes) {
        for (const auto& d : pass.meshes)
            for (const Material* m : d.materials) upload(m);
        for (const WorldBatch& b : pass.worldBatches) upload(b.material);
    }
    if (f.ui)
        for (const UiBatch& b : f.ui->batches)
            if (b.texture) UploadIfPending(*b.texture);
    if (f.ui)
        for (const WorldTextDraw& t : f.ui->worldTexts)
            if (t.texture) UploadIfPending(*t.texture);
}

void RenderSystem::Render() {
    if (drawsNothing) {
        ++framesRendered;
        return;
    }
    const RenderFrame& built = BuildFrame();
    UploadFrameTextures(built);
    backend->Draw(built);
    ++framesRendered;
}

}  // namespace kest
