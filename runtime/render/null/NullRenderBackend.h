// The headless render backend: draws nothing, but takes every texture upload (so pending uploads are
// consumed exactly as with a GPU), keeps counts of what it was given and a copy of each pass's
// camera-facing geometry (the same vertices the GL backend draws), which tests read.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "runtime/render/RenderBackend.h"

namespace kest {

// One pass's lines, trails and particles as drawn. The batches' material pointers are the frame's:
// compare them, never read through them after the frame.
struct NullPassGeometry {
    std::vector<WorldVertex> vertices;
    std::vector<WorldBatch> batches;
};

struct NullFrameStats {
    int passes = 0;
    int meshDraws = 0;
    // Batches of each kind over all passes (a line or trail of fewer than two points has none), and
    // the particles drawn.
    int lines = 0;
    int trails = 0;
    int particleEffects = 0;
    int particles = 0;
    std::vector<std::string> cameraOrder;    // camera object names, in draw order
    std::vector<NullPassGeometry> geometry;  // per pass, in draw order
};

class NullRenderBackend : public RenderBackend {
public:
    std::string_view Name() const override { return "null"; }
    void UploadTexture(const Texture& texture, PixelRect changed) override;
    void Draw(const RenderFrame& frame) override;

    int64_t FramesDrawn() const { return framesDrawn; }
    int64_t UploadCount() const { return uploadCount; }
    // The rectangle of the last upload of the texture with this instance id (empty when none).
    PixelRect LastUpload(uint64_t textureInstanceId) const;
    const NullFrameStats& LastFrame() const { return lastFrame; }

private:
    int64_t framesDrawn = 0;
    int64_t uploadCount = 0;
    std::map<uint64_t, PixelRect> lastUploads;
    NullFrameStats lastFrame;
};

}  // namespace kest
