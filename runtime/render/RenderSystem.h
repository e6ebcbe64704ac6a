// The render stage of the frame and the effects step before it.
//
// EffectsSystem (frame hook AfterLateUpdate, which runs after every LateUpdate): advances each particle
// effect on an active object by the frame's game time (real time for `useUnscaledTime` effects) and
// records trail points, so effects see where objects ended up this frame.
// RenderSystem (frame hook Render): reads the scene, never changes it, builds a RenderFrame (the
// cameras in draw order with the renderers, lines, trails and particle effects each one sees), hands
// the backend the changed part of every texture the frame uses, then the frame. Without a backend of
// its own it uses the null backend, so every API works headless.
// Install both with RenderSystem::Install(runtime, backend); the host installs them once at start-up,
// after the input system (frame systems run in the order they were added).
#pragma once

#include <memory>
#include <unordered_set>

#include "runtime/core/Runtime.h"
#include "runtime/render/RenderBackend.h"

namespace kest {

class EffectsSystem : public FrameSystem {
public:
    explicit EffectsSystem(Runtime& runtime) : runtime(runtime) {}
    void AfterLateUpdate(float gameDelta, float realDelta) override;

private:
    Runtime& runtime;
};

class RenderSystem : public FrameSystem {
public:
    RenderSystem(Runtime& runtime, std::unique_ptr<RenderBackend> backend);
    // Adds the effects step, this system (with `backend`, or the null backend when none is given) and
    // the quality settings to the runtime; answers the render system already there if any.
    static RenderSystem& Install(Runtime& runtime, std::unique_ptr<RenderBackend> backend = nullptr);

    void Render() override;
    // Builds the frame description without drawing or uploading anything (tests and tools).
    RenderFrame BuildFrame() const;

    RenderBackend& Backend() { return *backend; }
    // The backend as its concrete type, or nullptr.
    template <typename T>
    T* BackendAs() {
        return dynamic_cast<T*>(backend.get());
    }
    int64_t FramesRendered() const { return framesRendered; }

    // Hands the backend the texture's pending upload, if any. The UI layer calls this for the
    // textures its canvases draw.
    void UploadIfPending(Texture& texture);

private:
    void UploadFrameTextures(const RenderFrame& frame);
    Runtime& runtime;
    std::unique_ptr<RenderBackend> backend;
    int64_t framesRendered = 0;
};

}  // namespace kest
