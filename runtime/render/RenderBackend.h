// What the render system hands a backend each frame, and the backend interface. The render system
// builds a RenderFrame from the scene (cameras in draw order, with what each one sees) and passes it
// to Draw; before that it hands over the changed part of every texture the frame uses (UploadTexture).
// Everything a RenderFrame points to is alive for the duration of the Draw call only: a backend keeps
// no pointer from it across frames (it may keep its own GPU copies keyed by InstanceId).
// After the camera passes a backend draws the frame's UI draw data (UiDrawList.h), if it draws UI at
// all: DrawsUi tells the UI layer whether to build that data (the headless backend does not).
// Backends: null/ (headless: counts what it is given) and gl/.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "runtime/core/Math.h"
#include "runtime/render/Texture.h"
#include "runtime/render/UiDrawList.h"

namespace kest {

class Camera;
class Material;
class Mesh;
class Renderer;
class SkinnedMeshRenderer;
class LineRenderer;
class TrailRenderer;
class ParticleEffect;

struct MeshDraw {
    const Mesh* mesh = nullptr;
    // One per material slot; empty slots are nullptr (a backend draws them with its fallback).
    std::vector<const Material*> materials;
    Mat4 localToWorld{1};
    const Renderer* renderer = nullptr;
    const SkinnedMeshRenderer* skinned = nullptr;  // set for skinned meshes (blend-shape weights)
};

struct CameraPass {
    const Camera* camera = nullptr;
    bool overlay = false;  // drawn over the previous base camera's image
    Rect pixelRect;
    Mat4 view{1};
    Mat4 projection{1};
    std::vector<MeshDraw> meshes;
    std::vector<const LineRenderer*> lines;
    std::vector<const TrailRenderer*> trails;
    std::vector<const ParticleEffect*> particles;
};

struct RenderFrame {
    int64_t frameNumber = 0;
    int screenWidth = 0;
    int screenHeight = 0;
    std::vector<CameraPass> passes;
    // From the quality level: the fraction of the screen's resolution the camera passes are drawn at
    // (the image is then stretched over the screen; the UI is drawn at full resolution), and whether
    // world textures are sampled smoothly.
    float renderScale = 1;
    bool smoothTextures = true;
    // The screen overlay drawn over every pass; never null in a frame the render system built.
    const UiDrawList* ui = nullptr;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual std::string_view Name() const = 0;
    // The part of `texture` that changed since its last upload (the whole texture the first time).
    virtual void UploadTexture(const Texture& texture, PixelRect changed) = 0;
    virtual void Draw(const RenderFrame& frame) = 0;
    // Whether Draw draws the frame's UI draw data; when false the UI layer does not build it.
    virtual bool DrawsUi() const { return false; }
};

}  // namespace kest
