#include "games/paint/SoftBodySkin.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Transform.h"
#include "runtime/physics/SoftBody.h"
#include "runtime/render/Mesh.h"
#include "runtime/render/RenderSystem.h"
#include "runtime/render/Renderer.h"

void SoftBodySkin::Awake() {
    if (!softBody) softBody = kest::Ref<kest::SoftBody>(GetComponentInParent<kest::SoftBody>());
    auto* filter = GetComponent<kest::MeshFilter>();
    if (!filter) filter = &GetSceneObject().AddComponent<kest::MeshFilter>();
    auto owned = std::make_unique<kest::Mesh>("SoftBodySkin");
    owned->dynamic = true;
    mesh = kest::Ref<kest::Mesh>(&filter->SetOwnedMesh(std::move(owned)));
}

namespace {
// Texture coordinates from each vertex's direction seen from the centre, taken once from the first
// built shape (close to the blob's rest shape), so patterns painted on the skin stay on the surface
// while it squashes.
void AssignSphericalUvs(kest::Mesh& mesh) {
    kest::Vec3 centre(0);
    for (const kest::Vec3& p : mesh.positions) centre += p;
    if (!mesh.positions.empty()) centre /= static_cast<float>(mesh.positions.size());
    mesh.uvs.resize(mesh.positions.size());
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        const kest::Vec3 d = mesh.positions[i] - centre;
        const float length = glm::length(d);
        const kest::Vec3 n = length > 0 ? d / length : kest::Vec3(0, 1, 0);
        mesh.uvs[i] = kest::Vec2(0.5f + std::atan2(n.z, n.x) / 6.2831853f,
                                 0.5f + std::asin(std::clamp(n.y, -1.0f, 1.0f)) / 3.14159265f);
    }
}
}  // namespace

void SoftBodySkin::LateUpdate() {
    kest::SoftBody* body = softBody.Get();
    kest::Mesh* target = mesh.Get();
    if (!body || !target || !body->IsBuilt()) return;
    // The skin is only ever read by the picture: a run that draws nothing leaves it as it is.
    if (kest::RenderSystem::NothingDrawn()) return;
    const kest::SoftBodyMesh& surface = body->SurfaceMesh();
    const kest::Mat4 toLocal = GetTransform().WorldToLocal();
    const kest::Quat turn = glm::inverse(GetTransform().Rotation());
    target->positions.resize(surface.positions.size());
    target->normals.resize(surface.normals.size());
    const float length = glm::length(stretchAxis);
    if (stretch != 1 && stretch > 0 && length > 1e-6f) {
        // Along the axis by `stretch`, across it by 1 / sqrt(stretch), about the surface's centre.
        const kest::Vec3 a = stretchAxis / length;
        const float across = 1 / std::sqrt(stretch);
        const glm::mat3 shape = glm::mat3(across) + (stretch - across) * glm::outerProduct(a, a);
        kest::Vec3 centre(0);
        for (const kest::Vec3& p : surface.positions) centre += p;
        centre /= static_cast<float>(std::max<size_t>(surface.positions.size(), 1));
        for (size_t i = 0; i < surface.positions.size(); ++i)
            target->positions[i] =
                kest::Vec3(toLocal * kest::Vec4(centre + shape * (surface.positions[i] - centre), 1));
    } else {
        for (size_t i = 0; i < surface.positions.size(); ++i)
            target->positions[i] = kest::Vec3(toLocal * kest::Vec4(surface.positions[i], 1));
    }
    for (size_t i = 0; i < surface.normals.size(); ++i) target->normals[i] = turn * surface.normals[i];
    if (target->indices.size() != surface.triangles.size()) target->indices = surface.triangles;
    if (target->uvs.size() != target->positions.size()) AssignSphericalUvs(*target);
    target->MarkChanged();
}

void SoftBodySkin::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<SoftBodySkin>("SoftBodySkin").Field("softBody", &SoftBodySkin::softBody);
}
