// PaintArea: the paint surface component, on the surface's scene object next to its MeshRenderer
// (material with the slots "_DrawingTexture" and "_MainTexture", e.g. the "PaintSurface" shader) and
// its MeshFilter. The stamping and counts are PaintSurface's; this adds the scene around them:
// at creation it builds a 256 x 256 surface, binds the drawing texture and a plain white texture of the
// same size to its renderer's own material instance, and adds (or enables) the MeshCollider that lets
// a brush's downward ray find the texture coordinate below it. Brushes (Painter) stamp it through
// PaintOn / RemoveOn; the level sets the side colours and reads the counts once per frame.
// The object is expected on physics layer 3 (PAINT_LAYER), where brushes look for it.
// Lifetime: lives with the level's object; each level load starts from an empty texture and zero
// counts. Both textures are owned here, so material slots read none once the surface is gone.
#pragma once

#include <cstdint>
#include <memory>

#include "games/paint/PaintSurface.h"
#include "runtime/core/Component.h"
#include "runtime/render/Texture.h"

namespace kest {
class FieldRegistry;
}

class PaintArea : public kest::Component, public PaintSurface {
public:
    static constexpr int PAINT_LAYER = 3;
    static constexpr int32_t DEFAULT_TEXTURE_SIZE = 256;

    // Builds the surface at DEFAULT_TEXTURE_SIZE on both axes.
    void Awake() override;

    // Builds the surface and binds it to the scene: the drawing texture to "_DrawingTexture", the
    // white texture to "_MainTexture", and a mesh collider from the object's mesh when it has none.
    // A second call starts over. A missing renderer, material or mesh is logged; painting still works.
    void Construct(int32_t _width, int32_t _height);

    // The plain white texture bound to "_MainTexture"; null before Construct.
    kest::Texture* MainTexture() const { return mainTexture.get(); }

    // Registers the author-set fields (c_color) with the asset files.
    static void RegisterFields(kest::FieldRegistry& r);

private:
    void BindTextures();
    void EnsureCollider();

    std::unique_ptr<kest::Texture> mainTexture;
};
