// What the render system hands a backend each frame, and the backend interface. The render system
// builds a RenderFrame from the scene (cameras in draw order, with what each one sees) and passes it
// to Draw; before that it hands over the changed part of every texture the frame uses (UploadTexture).
// A RenderFrame is plain draw data: meshes with their materials and matrices, and the camera-facing
// geometry of lines, trails and particles already built as vertices (CameraFacingGeometry.h), so a
// backend knows no scene object or component and the headless backend sees the same geometry as the
// GL one. Everything a RenderFrame points to is alive for the duration of the Draw call only: a
// backend keeps no pointer from it across frames (it may keep its own GPU copies keyed by InstanceId).
// After the camera passes a backend draws the frame's UI draw data (UiDrawList.h), if it draws UI at
// all: DrawsUi tells the UI layer whether to build that data (the headless backend does not).
// Backends: null/ (headless: counts what it is given) and gl/.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "runtime/core/Math.h"
#include "runtime/core/Object.h"
#include "runtime/render/Texture.h"
#include "runtime/render/UiDrawList.h"

namespace kest {

class Material;
class Mesh;

struct MeshDraw {
    const Mesh* mesh = nullptr;
    // One per material slot; empty slots are nullptr (a backend draws them with its fallback).
    std::vector<const Material*> materials;
    Mat4 localToWorld{1};
    // The renderer, as a plain object: its id keys a skinned GPU copy and names a report, and the
    // handle reads none once the renderer is destroyed (so a backend can release that copy).
    uint64_t rendererId = 0;
    Ref<Object> renderer;
    std::string_view objectName;  // the renderer's object, for reports
    // A skinned renderer's weight of every blend shape of `mesh` (0..100); empty for a plain mesh.
    bool skinned = false;
    std::vector<float> blendShapeWeights;
};

// A vertex of camera-facing world geometry: world position, texture coordinate, colour (the
// component's colours times its material's colour).
struct WorldVertex {
    Vec3 position{0};
    Vec2 uv{0};
    Rgba8 color;
};

enum class WorldDrawKind { Line, Trail, Particles };

// One component's camera-facing geometry in a pass: `count` vertices (three per triangle) from
// `first` in CameraPass::worldVertices, sampling `material`'s main texture (white without one).
// Batches are drawn in order after the pass's meshes, without writing depth.
struct WorldBatch {
    WorldDrawKind kind = WorldDrawKind::Line;
    const Material* material = nullptr;
    int first = 0;
    int count = 0;
};

enum class PassClear { Nothing, Depth, ColorAndDepth };

struct CameraPass {
    std::string_view cameraName;  // the camera's object name (reports, tests)
    bool overlay = false;         // drawn over the previous base camera's image
    // What the pass clears in its rectangle first (an overlay clears depth only), and the colour.
    PassClear clear = PassClear::ColorAndDepth;
    Color background{0, 0, 0, 1};
    int cullingMask = -1;  // bit n set: objects on layer n are drawn (world-space labels test it)
    Rect pixelRect;
    Mat4 view{1};
    Mat4 projection{1};
    std::vector<MeshDraw> meshes;
    // Lines, then trails, then particle effects, in scene order, as the camera sees them.
    std::vector<WorldVertex> worldVertices;
    std::vector<WorldBatch> worldBatches;

    bool DrawsLayer(int layer) const { return layer >= 0 && layer < 32 && (cullingMask >> layer) & 1; }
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
