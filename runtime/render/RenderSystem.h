// The render stage of the frame and the effects step before it.
//
// EffectsSystem (frame hook AfterLateUpdate, which runs after every LateUpdate): advances each particle
// effect on an active object by the frame's game time (real time for `useUnscaledTime` effects) and
// records trail points, so effects see where objects ended up this frame.
// RenderSystem (frame hook Render): reads the scene, never changes it, builds a RenderFrame (the
// cameras in draw order with the meshes each one sees, and the vertices of the lines, trails and
// particle effects it sees, CameraFacingGeometry.h), hands the backend the changed part of every
// texture the frame uses, then the frame. Without a backend of its own it uses the null backend, so
// every API works headless; a run that draws nothing (SetDrawsNothing) builds none of it.
// Registration: renderers, cameras, lines, trails and particle effects add themselves to the render
// system when enabled and leave it when disabled (Register/Unregister, reached through Current()), so
// neither step walks the scene; Install adopts the ones enabled before the system existed. The lists
// are read in scene order (core/SceneOrderedList.h). The frame and its lists are kept and reused, so a
// frame in steady state allocates nothing.
// Install both with RenderSystem::Install(runtime, backend); the host installs them once at start-up,
// after the input system (frame systems run in the order they were added).
#pragma once

#include <memory>

#include "runtime/core/Runtime.h"
#include "runtime/core/SceneOrderedList.h"
#include "runtime/render/CameraFacingGeometry.h"
#include "runtime/render/RenderBackend.h"

namespace kest {

class RenderSystem;
class Camera;
class Renderer;
class MeshRenderer;
class SkinnedMeshRenderer;
class LineRenderer;
class TrailRenderer;
class ParticleEffect;
class QualitySettings;

class EffectsSystem : public FrameSystem {
public:
    // Advances the effects registered with `renders` within the particle budget of `quality`; both
    // belong to the same runtime and outlive it.
    EffectsSystem(Runtime& runtime, RenderSystem& renders, QualitySettings& quality)
        : runtime(runtime), renders(renders), quality(quality) {}
    void AfterLateUpdate(float gameDelta, float realDelta) override;

private:
    Runtime& runtime;
    RenderSystem& renders;
    QualitySettings& quality;
};

class RenderSystem : public FrameSystem {
public:
    RenderSystem(Runtime& runtime, std::unique_ptr<RenderBackend> backend);
    // Adds the effects step, this system (with `backend`, or the null backend when none is given) and
    // the quality settings to the runtime; answers the render system already there if any.
    static RenderSystem& Install(Runtime& runtime, std::unique_ptr<RenderBackend> backend = nullptr);

    // The render system of the current runtime, or nullptr (quietly: components ask it when enabled,
    // and a runtime without rendering is allowed).
    static RenderSystem* Current();

    void Render() override;
    // Builds the frame description without drawing or uploading anything (tests and tools). The frame
    // is the system's own, valid until the next build.
    const RenderFrame& BuildFrame();

    // ---- registration (called by the components' OnEnable / OnDisable) ------------------------
    // A renderer goes to the list of its kind (mesh, skinned mesh, line, trail).
    void Register(Renderer& renderer);
    void Unregister(Renderer& renderer);
    void Register(Camera& camera);
    void Unregister(Camera& camera);
    void Register(ParticleEffect& effect);
    void Unregister(ParticleEffect& effect);
    // The registered cameras and particle effects in scene order (Camera::Main, the effects step).
    const std::vector<Camera*>& Cameras();
    const std::vector<ParticleEffect*>& ParticleEffects();
    const std::vector<TrailRenderer*>& Trails();
    // How many components of every kind are registered (tests).
    size_t RegisteredCount() const;

    // Headless runs that nothing watches (the headless host, the simulator's workers) draw nothing:
    // Render then builds no frame and uploads no texture, and components whose only reader is the
    // picture (a blob's skin) skip their work. Textures keep their pending uploads. Off by default,
    // so tests and tools that read the null backend's frames keep them.
    void SetDrawsNothing(bool value) { drawsNothing = value; }
    bool DrawsNothing() const { return drawsNothing; }
    // True when the current runtime draws nothing (see SetDrawsNothing); false without a render system.
    static bool NothingDrawn() {
        const RenderSystem* rs = Current();
        return rs && rs->drawsNothing;
    }

    RenderBackend& Backend() { return *backend; }
    // The backend as its concrete type, or nullptr.
    template <typename T>
    T* BackendAs() {
        return dynamic_cast<T*>(backend.get());
    }
    int64_t FramesRendered() const { return framesRendered; }

    // Hands the backend the texture's pending upload, if any (done for every texture the frame uses,
    // the UI's included).
    void UploadIfPending(Texture& texture);

    // The UI draw data of this frame: the UI layer rewrites it in PrepareRender, the frame points to it.
    UiDrawList& UiList() { return uiList; }

private:
    void Adopt();
    template <typename F>
    void WithListOf(Renderer& r, F&& with);
    QualitySettings* quality = nullptr;  // set by Install; the frame's render scale comes from it
    void FillPass(CameraPass& pass, const Camera& camera, bool overlay);
    void UploadFrameTextures(const RenderFrame& frame);
    Runtime& runtime;
    std::unique_ptr<RenderBackend> backend;
    int64_t framesRendered = 0;
    bool drawsNothing = false;

    SceneOrderedList<MeshRenderer> meshRenderers;
    SceneOrderedList<SkinnedMeshRenderer> skinnedRenderers;
    SceneOrderedList<LineRenderer> lines;
    SceneOrderedList<TrailRenderer> trails;
    SceneOrderedList<ParticleEffect> particleEffects;
    SceneOrderedList<Camera> cameras;

    // Kept across frames so their capacity is reused.
    RenderFrame frame;
    UiDrawList uiList;
    CameraFacingGeometry facing;
    std::vector<const Camera*> stacked;
    std::vector<Camera*> bases;
};

}  // namespace kest
