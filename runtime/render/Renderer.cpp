#include "runtime/render/Renderer.h"

#include <algorithm>

#include "runtime/core/Log.h"
#include "runtime/core/SceneObject.h"
#include "runtime/render/RenderSystem.h"

namespace kest {

void Renderer::OnEnable() {
    if (RenderSystem* rs = RenderSystem::Current()) rs->Register(*this);
}

void Renderer::OnDisable() {
    if (RenderSystem* rs = RenderSystem::Current()) rs->Unregister(*this);
}

Ref<Material> Renderer::SharedMaterial() const {
    return sharedMaterials.empty() ? Ref<Material>{} : sharedMaterials[0];
}

void Renderer::SetSharedMaterial(Ref<Material> material) {
    if (sharedMaterials.empty())
        sharedMaterials.push_back(material);
    else
        sharedMaterials[0] = material;
    ReleaseUnusedInstances();
}

void Renderer::SetSharedMaterials(std::vector<Ref<Material>> materials) {
    sharedMaterials = std::move(materials);
    // Must follow the assignment: a clone that the new list still contains, even in another slot,
    // is then kept.
    ReleaseUnusedInstances();
}

bool Renderer::OwnsInstance(const Material* material) const {
    if (!material) return false;
    return std::any_of(instances.begin(), instances.end(),
                       [&](const auto& m) { return m.get() == material; });
}

// `slot` must be below the slot count; callers check that. Ownership is judged per slot, so when
// slots 0 and 1 both hold shared material A, each gets its own clone.
Material* Renderer::InstanceOf(size_t slot) {
    Material* current = sharedMaterials[slot].Get();
    if (!current || OwnsInstance(current)) return current;
    instances.push_back(current->Clone());
    Material* instance = instances.back().get();
    sharedMaterials[slot] = instance;
    return instance;
}

Material* Renderer::GetMaterial() {
    if (sharedMaterials.empty()) return nullptr;
    Material* m = InstanceOf(0);
    // `sharedMaterials` is public, so a slot may have been overwritten directly since the last
    // call; this frees the clone it left behind.
    ReleaseUnusedInstances();
    return m;
}

std::vector<Ref<Material>> Renderer::GetMaterials() {
    std::vector<Ref<Material>> out;
    out.reserve(sharedMaterials.size());
    for (size_t i = 0; i < sharedMaterials.size(); ++i) out.emplace_back(InstanceOf(i));
    ReleaseUnusedInstances();
    return out;
}

// Matches by address. A raw pointer from GetMaterial therefore stays valid only while some slot
// still holds that clone.
void Renderer::ReleaseUnusedInstances() {
    std::erase_if(instances, [&](const std::unique_ptr<Material>& m) {
        return std::none_of(sharedMaterials.begin(), sharedMaterials.end(),
                            [&](const Ref<Material>& slot) { return slot.Get() == m.get(); });
    });
}

// `owned` must not be null, since the result is dereferenced. A mesh owned earlier is destroyed
// here, which ends references to it.
Mesh& MeshFilter::SetOwnedMesh(std::unique_ptr<Mesh> owned) {
    ownedMesh = std::move(owned);
    mesh = ownedMesh.get();
    return *ownedMesh;
}

Mesh* MeshRenderer::GetMesh() const {
    MeshFilter* f = filter.Get();
    // Only a found filter is remembered; without one, each call searches the object again.
    if (!f) {
        f = GetSceneObject().GetComponent<MeshFilter>();
        filter = f;
    }
    return f ? f->GetMesh() : nullptr;
}

int SkinnedMeshRenderer::BlendShapeCount() const {
    const Mesh* m = sharedMesh.Get();
    return m ? static_cast<int>(m->blendShapes.size()) : 0;
}

bool SkinnedMeshRenderer::CheckIndex(int index, const char* call) const {
    const int count = BlendShapeCount();
    if (index >= 0 && index < count) return true;
    Log::Error(Str("SkinnedMeshRenderer.", call, ": blend shape index ", index, " is out of range on '",
                   Name(), "' (its mesh has ", count, " blend shapes)"));
    return false;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    if (!CheckIndex(index, "GetBlendShapeWeight")) return 0;
    return static_cast<size_t>(index) < weights.size() ? weights[static_cast<size_t>(index)] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    if (!CheckIndex(index, "SetBlendShapeWeight")) return;
    // Weights are stored only up to the highest index set: setting index 3 first makes four
    // entries, with 0 to 2 at zero.
    if (weights.size() <= static_cast<size_t>(index)) weights.resize(static_cast<size_t>(index) + 1, 0.0f);
    weights[static_cast<size_t>(index)] = weight;
}

std::vector<float> SkinnedMeshRenderer::BlendShapeWeights() const {
    std::vector<float> out;
    BlendShapeWeights(out);
    return out;
}

void SkinnedMeshRenderer::BlendShapeWeights(std::vector<float>& out) const {
    out.assign(static_cast<size_t>(BlendShapeCount()), 0.0f);
    for (size_t i = 0; i < out.size() && i < weights.size(); ++i) out[i] = weights[i];
}

}  // namespace kest
