#include "games/paint/PaintArea.h"

#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/Log.h"
#include "runtime/core/SceneObject.h"
#include "runtime/physics/Collider.h"
#include "runtime/render/Renderer.h"

void PaintArea::Awake() {
    Construct(DEFAULT_TEXTURE_SIZE, DEFAULT_TEXTURE_SIZE);
}

void PaintArea::Construct(int32_t _width, int32_t _height) {
    PaintSurface::Construct(_width, _height);
    if (!DrawingTexture()) return;  // refused sizes, already logged
    mainTexture = std::make_unique<kest::Texture>(_width, _height, "MainTexture");
    mainTexture->Fill(kest::Color::White());
    mainTexture->Apply();
    BindTextures();
    EnsureCollider();
    if (GetSceneObject().Layer() != PAINT_LAYER) {
        kest::Log::Warning(kest::Str("PaintArea on \"", Name(), "\" is on layer ", GetSceneObject().Layer(),
                                     "; brushes only paint surfaces on layer ", PAINT_LAYER));
    }
}

void PaintArea::BindTextures() {
    auto* renderer = GetComponent<kest::MeshRenderer>();
    kest::Material* material = renderer ? renderer->GetMaterial() : nullptr;
    if (!material) {
        kest::Log::Warning(kest::Str("PaintArea on \"", Name(),
                                     "\" has no mesh renderer with a material; its paint is not drawn"));
        return;
    }
    material->SetTexture("_DrawingTexture", DrawingTexture());
    material->SetTexture("_MainTexture", mainTexture.get());
}

void PaintArea::EnsureCollider() {
    if (auto* existing = GetComponent<kest::MeshCollider>()) {
        existing->SetEnabled(true);
        return;
    }
    // A collider added here takes the object's drawn mesh, so rays report its texture coordinates.
    auto* filter = GetComponent<kest::MeshFilter>();
    const kest::Mesh* mesh = filter ? filter->GetMesh() : nullptr;
    auto& collider = GetSceneObject().AddComponent<kest::MeshCollider>();
    if (!mesh || mesh->uvs.size() != mesh->positions.size()) {
        kest::Log::Warning(
            kest::Str("PaintArea on \"", Name(),
                      "\" has no mesh with texture coordinates for its collider; brushes cannot find it"));
        return;
    }
    collider.SetMesh(mesh->positions, mesh->uvs, mesh->indices);
}

void PaintArea::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<PaintArea>("PaintArea").Field("c_color", &PaintArea::c_color);
}
