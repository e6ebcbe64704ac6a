#include "games/runner/RunnerShape.h"

#include <memory>
#include <utility>

#include "runtime/core/SceneObject.h"
#include "runtime/render/Mesh.h"
#include "runtime/render/Renderer.h"

void RunnerShape::Awake() {
    std::unique_ptr<kest::Mesh> mesh = kind == Kind::Plane ? kest::Mesh::CreatePlane(size.x, size.z)
                                                           : kest::Mesh::CreateSphere(0.5f, 16, 10);
    if (kind == Kind::Ball)
        for (kest::Vec3& p : mesh->positions) p *= size;
    if (auto* skinned = GetComponent<kest::SkinnedMeshRenderer>()) {
        // A blink: every vertex pulled to the ball's middle height.
        kest::BlendShape blink{"Blink", {}};
        blink.deltaPositions.reserve(mesh->positions.size());
        for (const kest::Vec3& p : mesh->positions) blink.deltaPositions.emplace_back(0, -p.y * 0.9f, 0);
        mesh->blendShapes.push_back(std::move(blink));
        auto& filter = GetComponent<kest::MeshFilter>() ? *GetComponent<kest::MeshFilter>()
                                                        : GetSceneObject().AddComponent<kest::MeshFilter>();
        skinned->sharedMesh = kest::Ref<kest::Mesh>(&filter.SetOwnedMesh(std::move(mesh)));
        return;
    }
    auto* filter = GetComponent<kest::MeshFilter>();
    if (!filter) filter = &GetSceneObject().AddComponent<kest::MeshFilter>();
    filter->SetOwnedMesh(std::move(mesh));
}
