#include "game/SoftBodySkin.h"

#include <memory>

#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Transform.h"
#include "runtime/physics/SoftBody.h"
#include "runtime/render/Mesh.h"
#include "runtime/render/Renderer.h"

void SoftBodySkin::Awake() {
    if (!softBody) softBody = kest::Ref<kest::SoftBody>(GetComponentInParent<kest::SoftBody>());
    auto* filter = GetComponent<kest::MeshFilter>();
    if (!filter) filter = &GetSceneObject().AddComponent<kest::MeshFilter>();
    auto owned = std::make_unique<kest::Mesh>("SoftBodySkin");
    owned->dynamic = true;
    // The filter takes ownership; `mesh` is only a reference, checked again each frame.
    mesh = kest::Ref<kest::Mesh>(&filter->SetOwnedMesh(std::move(owned)));
}

void SoftBodySkin::LateUpdate() {
    kest::SoftBody* body = softBody.Get();
    kest::Mesh* target = mesh.Get();
    if (!body || !target || !body->IsBuilt()) return;
    const kest::SoftBodyMesh& surface = body->SurfaceMesh();
    const kest::Mat4 toLocal = GetTransform().WorldToLocal();
    const kest::Quat turn = glm::inverse(GetTransform().Rotation());
    target->positions.resize(surface.positions.size());
    target->normals.resize(surface.normals.size());
    for (size_t i = 0; i < surface.positions.size(); ++i)
        target->positions[i] = kest::Vec3(toLocal * kest::Vec4(surface.positions[i], 1));
    for (size_t i = 0; i < surface.normals.size(); ++i) target->normals[i] = turn * surface.normals[i];
    if (target->indices.size() != surface.triangles.size()) target->indices = surface.triangles;
    target->MarkChanged();
}

void SoftBodySkin::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<SoftBodySkin>("SoftBodySkin").Field("softBody", &SoftBodySkin::softBody);
}
