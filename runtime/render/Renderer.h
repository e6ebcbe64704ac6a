// Renderers: the components that put a mesh on screen with materials, and the MeshFilter that holds
// the mesh. The render system (RenderSystem.h) reads them each frame; game code swaps materials and
// textures through them.
//
// Shared materials versus instances. `sharedMaterials` holds the material of each slot as authored:
// usually assets that many renderers share, so changing one changes every renderer that uses it.
// GetMaterial / GetMaterials give this renderer its own instances: the first access clones each
// slot's material that is not already this renderer's instance, puts the clone in the slot (so
// SharedMaterial answers the instance from then on) and keeps it alive with the renderer. An instance
// that no slot uses any more is released, and Refs to it read as none. Destroying the renderer
// releases its instances.
// A disabled renderer component (SetEnabled(false)) is not drawn. A renderer is drawn by the cameras
// whose culling mask includes its object's layer. Every renderer registers with the render system
// when enabled and leaves it when disabled; subclasses that override OnEnable/OnDisable call these.
#pragma once

#include <memory>
#include <vector>

#include "runtime/core/Component.h"
#include "runtime/render/Material.h"
#include "runtime/render/Mesh.h"

namespace kest {

class Renderer : public Component {
public:
    // The material of each slot, as authored.
    std::vector<Ref<Material>> sharedMaterials;

    int MaterialCount() const { return static_cast<int>(sharedMaterials.size()); }

    // Slot 0; none when the renderer has no slots.
    Ref<Material> SharedMaterial() const;
    // Replaces slot 0 (creating it when there are no slots).
    void SetSharedMaterial(Ref<Material> material);
    std::vector<Ref<Material>> SharedMaterials() const { return sharedMaterials; }
    void SetSharedMaterials(std::vector<Ref<Material>> materials);

    // This renderer's own instance of slot 0 (cloned on first access); nullptr without slots or when
    // slot 0 is empty.
    Material* GetMaterial();
    // This renderer's instance of every slot (empty slots stay none).
    std::vector<Ref<Material>> GetMaterials();
    // Writes every slot; an entry that is one of this renderer's instances stays owned by it.
    void SetMaterials(std::vector<Ref<Material>> materials) { SetSharedMaterials(std::move(materials)); }

    void OnEnable() override;
    void OnDisable() override;

    // True when `material` is an instance this renderer made and keeps alive.
    bool OwnsInstance(const Material* material) const;
    size_t InstanceCount() const { return instances.size(); }

private:
    Material* InstanceOf(size_t slot);
    void ReleaseUnusedInstances();
    std::vector<std::unique_ptr<Material>> instances;
};

// Holds the mesh that a MeshRenderer on the same object draws (and that a mesh collider reads).
// The mesh is either a shared asset (`mesh`) or one this filter owns (SetOwnedMesh), such as a soft
// body's dynamic surface or a generated plane.
class MeshFilter : public Component {
public:
    Ref<Mesh> mesh;

    // Takes ownership and points `mesh` at it; answers the mesh for further set-up.
    Mesh& SetOwnedMesh(std::unique_ptr<Mesh> owned);
    Mesh* GetMesh() const { return mesh.Get(); }

private:
    std::unique_ptr<Mesh> ownedMesh;
};

// Draws the MeshFilter's mesh on its object, one submesh per material slot (a mesh without submeshes
// is drawn once per slot, as layered materials).
class MeshRenderer : public Renderer {
public:
    // The mesh of the MeshFilter on the same object, or nullptr. The filter is remembered once found,
    // so drawing does not search the object's components every frame.
    Mesh* GetMesh() const;

private:
    mutable Ref<MeshFilter> filter;
};

// A renderer with its own mesh reference and blend-shape weights (0 = not applied, 100 = fully;
// values outside are allowed and extrapolate). Weights are by the mesh's blend-shape index.
class SkinnedMeshRenderer : public Renderer {
public:
    Ref<Mesh> sharedMesh;

    int BlendShapeCount() const;
    // Out-of-range indices are logged and answer 0 / change nothing.
    float GetBlendShapeWeight(int index) const;
    void SetBlendShapeWeight(int index, float weight);
    // The weights of every blend shape of the current mesh (missing entries read 0).
    std::vector<float> BlendShapeWeights() const;
    // The same written into `out`, reusing its capacity (the render system, every frame).
    void BlendShapeWeights(std::vector<float>& out) const;

private:
    bool CheckIndex(int index, const char* call) const;
    std::vector<float> weights;
};

}  // namespace kest
